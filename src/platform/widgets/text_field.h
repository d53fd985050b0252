// AppKit text-field stand-in: a label or an editable field.
#pragma once

#include <optional>
#include <string>

#include "platform/widgets/color.h"
#include "platform/widgets/control.h"

namespace platform {

enum class TextAlignment { left, right, center, justified, natural };

class TextField : public Control {
 public:
  using Control::Control;
  std::string kind() const override { return "textField"; }

  std::string stringValue;
  bool isEditable = true;
  bool isSelectable = true;
  bool isBordered = true;
  bool drawsBackground = true;
  TextAlignment alignment = TextAlignment::natural;
  std::optional<Color> textColor;
};

}  // namespace platform
