/*
 * Builds labels and fields, measures the size their text needs, runs an editing session and
 * answers the field editor's commands. Becoming first responder calls beginEditing, typed keys
 * append to stringValue, and Return or resigning calls endEditing, which sends the action;
 * sessions_ counts each session actually begun. Text from keys, editText and paste: first passes
 * sim::whyNotTypeable, which refuses only text holding a NUL. The command table is chosen from
 * isEnabled, isEditable and isSelectable on each call.
 */
#include "platform/widgets/text_field.h"

#include <algorithm>
#include <cmath>

#include "platform/core/unicode_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/pasteboard.h"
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
  // Sized after the flags are set, so a label leaves out the 6-point bezel height.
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
  // When the text is empty the placeholder is measured instead. Text measuring 50.2 by 13.1 in a
  // bezeled field gives 55 by 20: ceil(50.2) + 4 and ceil(13.1) + 6.
  return {std::ceil(s.width) + 4, std::ceil(s.height) + (isBezeled ? 6 : 0)};
}

std::optional<double> TextField::fittingHeight(double width) const {
  if (!wrapsLines(lineBreakMode)) return std::nullopt;
  const std::string& text = stringValue.empty() ? placeholderString : stringValue;
  const double bezel = isBezeled ? 6 : 0;
  // Text whose lines all fit needs no line breaking.
  if (const Size whole = font.sizeOf(text); whole.width <= width - 4) return std::ceil(whole.height) + bezel;
  // The 4-point inset is taken off the width; three lines at a line height of 15 in a bezeled
  // field give 3 * 15 + 6 = 51.
  const auto lines =
      layoutLines(text, width - 4, lineBreakMode, [this](std::string_view piece) { return font.sizeOf(piece).width; });
  return static_cast<double>(lines.size()) * font.lineHeight() + bezel;
}

void TextField::beginEditing() {
  // Already editing, not editable or disabled: no new session starts, so sessions_ is not counted
  // up.
  if (editing_ || !isEditable || !isEnabled) return;
  editing_ = true;
  ++sessions_;
}

bool TextField::editText(const std::string& text) {
  if (sim::whyNotTypeable(text)) return false;
  if (!editing_) beginEditing();
  // When beginEditing refused, editing_ stays false, the text is left unchanged and false is
  // returned.
  if (editing_) stringValue = validUtf8(text);
  return editing_;
}

void TextField::endEditing() {
  if (!editing_) return;
  editing_ = false;
  // editing_ is cleared before the action is sent, so an endEditing reached again from the action
  // sends nothing.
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
    // While editing, a key whose characters hold a NUL types nothing and is not passed on to
    // Control.
    if (!sim::whyNotTypeable(event.characters)) stringValue += validUtf8(event.characters);
    return;
  }
  Control::keyDown(event);
}

std::string TextField::selectedText() const {
  // "hello" with selectionStart 3 and selectionLength 10 gives "lo" (length min(10, 2)); a start
  // past the end gives an empty string.
  const std::size_t start = std::min(selectionStart, stringValue.size());
  return stringValue.substr(start, std::min(selectionLength, stringValue.size() - start));
}

namespace {
void replaceSelection(TextField& field, const std::string& text) {
  const std::size_t start = std::min(field.selectionStart, field.stringValue.size());
  const std::size_t length = std::min(field.selectionLength, field.stringValue.size() - start);
  // Selecting "ell" in "hello" (start 1, length 3) and replacing it with "i" gives "hio", with the
  // caret at 2 and no selection.
  field.stringValue.replace(start, length, text);
  field.selectionStart = start + text.size();
  field.selectionLength = 0;
}
void copySelection(const TextField& field) {
  Pasteboard::general().clearContents();
  // An empty selection still clears the general pasteboard and writes an empty string.
  Pasteboard::general().setString(field.selectedText());
}
}  // namespace

const Responder::ActionTable& TextField::actionTable() const {
  // Built once on the first call and shared by every field; each command casts the responder it is
  // given to a TextField.
  static const ActionTable selectable = {
      {"selectAll:",
       [](Responder& self, Object*) {
         auto& field = static_cast<TextField&>(self);
         field.selectionStart = 0;
         field.selectionLength = field.stringValue.size();
       }},
      {"copy:", [](Responder& self, Object*) { copySelection(static_cast<TextField&>(self)); }},
  };
  static const ActionTable editable = extendTable(
      selectable, {
                      {"cut:",
                       [](Responder& self, Object*) {
                         auto& field = static_cast<TextField&>(self);
                         copySelection(field);
                         // Copies before removing, so the pasteboard receives the text that is
                         // cut.
                         replaceSelection(field, "");
                       }},
                      {"paste:",
                       [](Responder& self, Object*) {
                         auto& field = static_cast<TextField&>(self);
                         // With no text on the pasteboard, or text holding a NUL, the field is
                         // left unchanged.
                         if (auto text = Pasteboard::general().stringForType(); text && !sim::whyNotTypeable(*text))
                           replaceSelection(field, *text);
                       }},
                  });
  // A disabled field answers none of these commands, even when it is editable.
  if (!isEnabled) return Control::actionTable();
  if (isEditable) return editable;
  if (isSelectable) return selectable;
  return Control::actionTable();
}

namespace sim {

std::optional<std::string> whyNotTypeable(const std::string& text) {
  // A returned reason means refused; nullopt means the text can be typed.
  if (holdsNul(text)) return std::string("text with a NUL character cannot be typed");
  return std::nullopt;
}

}  // namespace sim

}  // namespace platform
