/*
 * Turns the standard editing shortcuts of a key-down event into editing action names and sends
 * them through the application. When no shortcut matched or nothing took the action, the text
 * field's own handling runs instead.
 */
#include "ui/editable_ns_text_field.h"

#include <optional>

#include "platform/widgets/application.h"

namespace orvane {
namespace {
constexpr std::uint64_t kDeviceIndependentModifierMask = 0xffff0000;
}  // namespace

std::shared_ptr<EditableNSTextField> EditableNSTextField::labelWithString(std::string text) {
  auto field = std::make_shared<EditableNSTextField>();
  field->stringValue = std::move(text);
  field->isEditable = false;
  field->isSelectable = false;
  field->isBordered = false;
  field->isBezeled = false;
  field->drawsBackground = false;
  field->sizeToFit();
  return field;
}

bool EditableNSTextField::performKeyEquivalent(const platform::WidgetEvent& event) {
  if (event.type == platform::WidgetEventType::keyDown) {
    // Only the upper 16 bits take part, so bits below them cannot spoil the exact match; Command
    // with Option held differs from commandKey and matches nothing.
    const std::uint64_t flags = event.modifierFlags & kDeviceIndependentModifierMask;
    const std::string& key = event.charactersIgnoringModifiers;
    std::optional<std::string> action;
    if (flags == commandKey) {
      if (key == "x") action = "cut:";
      else if (key == "c") action = "copy:";
      else if (key == "v") action = "paste:";
      else if (key == "z") action = "undo:";
      else if (key == "a") action = "selectAll:";
    } else if (flags == commandShiftKey && key == "Z") {
      // With Shift held the key is compared as a capital "Z"; a lowercase "z" with Command and
      // Shift matches no action.
      action = "redo:";
    }
    // A false answer from sendAction falls through to the base handling, so an unhandled shortcut
    // is not swallowed.
    if (action && platform::Application::shared()->sendAction(action, nullptr, this)) return true;
  }
  return TextField::performKeyEquivalent(event);
}

}  // namespace orvane
