// QuartzCore/Metal stand-in: a Metal layer that can carry extended-dynamic-range
// content. It draws nothing; it holds what the system sets on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/graphics/color_space.h"
#include "platform/widgets/layer.h"

namespace platform {

// Pixel formats the system sets on a Metal layer.
namespace PixelFormat {
inline constexpr std::uint32_t bgra8Unorm = 80;
inline constexpr std::uint32_t rgba16Float = 115;
}  // namespace PixelFormat

class MetalLayer : public Layer {
 public:
  std::string kind() const override { return "metalLayer"; }

  bool wantsExtendedDynamicRangeContent = false;
  std::uint32_t pixelFormat = PixelFormat::bgra8Unorm;
  std::optional<ColorSpaceName> colorSpace;            // none: the display's own
  std::optional<ColorSpaceName> backgroundColorSpace;  // the space `backgroundColor` is given in
};

}  // namespace platform
