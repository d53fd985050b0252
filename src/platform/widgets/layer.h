// Core Animation stand-in: the backing layer of a view. It draws nothing; it
// holds what the system sets on it. Special layers (an extended-dynamic-range
// layer) derive from it.
#pragma once

#include <optional>
#include <string>

#include "platform/widgets/color.h"

namespace platform {

class Layer {
 public:
  virtual ~Layer() = default;
  // A short name of the layer's class for inspection ("layer").
  virtual std::string kind() const { return "layer"; }

  std::optional<Color> backgroundColor;  // none: transparent
  double opacity = 1.0;
};

}  // namespace platform
