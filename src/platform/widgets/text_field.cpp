#include "platform/widgets/text_field.h"

#include <cmath>

#include "platform/widgets/window.h"

namespace platform {

std::shared_ptr<TextField> TextField::labelWithString(std::string text) {
  auto t = std::make_shared<TextField>();
  t->stringValue = std::move(text);
  t->isEditable = false;
  t->isSelectable = false;
  t->isBordered = false;
  t->isBezeled = false;
  t->drawsBackground = false;
  t->sizeToFit();
  return t;
}

std::shared_ptr<TextField> TextField::wrappingLabelWithString(std::string text) {
  auto t = labelWithString(std::move(text));
  t->isSelectable = true;
  t->lineBreakMode = LineBreakMode::byWordWrapping;
  return t;
}

std::shared_ptr<TextField> TextField::textFieldWithString(std::string text) {
  auto t = std::make_shared<TextField>();
  t->stringValue = std::move(text);
  t->sizeToFit();
  return t;
}

Size TextField::fittingSize() const {
  Size s = font.sizeOf(stringValue.empty() ? placeholderString : stringValue);
  return {std::ceil(s.width) + 4, std::ceil(s.height) + (isBezeled ? 6 : 0)};
}

void TextField::beginEditing() {
  if (editing_ || !isEditable || !isEnabled) return;
  editing_ = true;
  ++sessions_;
}

void TextField::editText(const std::string& text) {
  if (!editing_) beginEditing();
  if (editing_) stringValue = text;
}

void TextField::endEditing() {
  if (!editing_) return;
  editing_ = false;
  sendAction();
}

bool TextField::becomeFirstResponder() {
  beginEditing();
  return true;
}

bool TextField::resignFirstResponder() {
  endEditing();
  return true;
}

void TextField::keyDown(const WidgetEvent& event) {
  // Return commits the text.
  if (editing_ && (event.characters == "\r" || event.characters == "\n")) {
    endEditing();
    return;
  }
  if (editing_) {
    stringValue += event.characters;
    return;
  }
  Control::keyDown(event);
}

}  // namespace platform
