// A text field that answers the standard editing shortcuts (Command with X,
// C, V, Z, A, and Shift-Command-Z) although the app has no Edit menu: each is
// sent as its editing action through the application with the field as
// sender, so it reaches the field editor and the responder chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/widgets/text_field.h"

namespace orvane {

class EditableNSTextField : public platform::TextField {
 public:
  EditableNSTextField() = default;
  explicit EditableNSTextField(platform::Rect frame) : TextField(frame) {}

  // A label (not editable, not selectable, borderless, sized to fit) of this class.
  static std::shared_ptr<EditableNSTextField> labelWithString(std::string text);

  // The device-independent modifier flags of Command, and of Command with Shift.
  const std::uint64_t commandKey = 0x100000;
  const std::uint64_t commandShiftKey = 0x120000;

  // The editing shortcut's action when someone took it; otherwise the field's usual handling.
  bool performKeyEquivalent(const platform::WidgetEvent& event) override;
};

}  // namespace orvane
