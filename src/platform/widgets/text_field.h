// AppKit text-field stand-in (NSTextField): a label or an editable field.
// Editing begins when the field becomes its window's first responder (or
// beginEditing is called outside a window) and ends when it resigns or the
// person commits with Return; ending sends the action once. A label's
// fitting size follows the font's deterministic metrics.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/color.h"
#include "platform/widgets/control.h"
#include "platform/widgets/text_layout.h"

namespace platform {

class TextField : public Control {
 public:
  using Control::Control;
  std::string kind() const override { return "textField"; }

  // labelWithString: not editable, not selectable, no border or background, sized to fit.
  static std::shared_ptr<TextField> labelWithString(std::string text);
  // wrappingLabelWithString: a label that wraps words.
  static std::shared_ptr<TextField> wrappingLabelWithString(std::string text);
  // textFieldWithString: an editable bordered field.
  static std::shared_ptr<TextField> textFieldWithString(std::string text);

  bool isEditable = true;
  bool isSelectable = true;
  bool isBordered = true;
  bool isBezeled = true;
  bool drawsBackground = true;
  std::optional<Color> textColor;
  std::optional<Color> backgroundColor;
  std::string placeholderString;
  LineBreakMode lineBreakMode = LineBreakMode::byClipping;
  int maximumNumberOfLines = 0;  // 0: any

  // The size the text needs in the field's font, plus 2 points on each side
  // (4 in all) for the text inset, rounded up.
  Size fittingSize() const;
  void sizeToFit() { setFrameSize(fittingSize()); }
  // A field whose text wraps (a wrapping label) needs as many lines as its
  // text takes at `width` less the inset; none for one that does not wrap.
  std::optional<double> fittingHeight(double width) const override;

  // Editing (a field editor stand-in): beginEditing marks the field being
  // edited; editText replaces its text; endEditing sends the action once.
  // Text comes in as the keyboard gives it: valid UTF-8 (a byte outside a
  // well-formed sequence becomes U+FFFD). A field never holds U+0000, which
  // no key types: editText refuses text with one (false, the text unchanged),
  // a key event typing one types nothing, and paste: pastes nothing.
  bool isBeingEdited() const { return editing_; }
  void beginEditing();
  bool editText(const std::string& text);
  // Ends editing (no effect when not editing) and sends the action.
  void endEditing();
  int editingSessions() const { return sessions_; }

  // The selected part of the text, in bytes (clamped to the text when used).
  std::size_t selectionStart = 0;
  std::size_t selectionLength = 0;
  std::string selectedText() const;
  // The field editor's commands, answered while the text can be selected:
  // selectAll: and copy: (the selection to the general pasteboard); while it
  // can be edited also cut: and paste: (the pasteboard's text over the selection).
  const ActionTable& actionTable() const override;

  bool acceptsFirstResponder() const override { return isEnabled && (isEditable || isSelectable); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  void keyDown(const WidgetEvent& event) override;

 private:
  bool editing_ = false;
  int sessions_ = 0;
};

}  // namespace platform
