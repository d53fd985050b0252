#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/pasteboard.h"
#include "small_views_fixture.h"
#include "ui/editable_ns_text_field.h"

using namespace orvane;
using orvane_test::SmallViews;

namespace {

TEST_F(SmallViews, CommandCCopiesTheSelectionOtherModifiersFallThrough) {
  press("c", kControl);
  press("c", kCommand | kOption);
  EXPECT_EQ(pasted(), std::nullopt);
  press("c", kCommand);
  EXPECT_EQ(pasted(), "hello");
  // A field that cannot be selected leaves the pasteboard alone.
  platform::Pasteboard::general().clearContents();
  field->isSelectable = false;
  press("c", kCommand);
  EXPECT_EQ(pasted(), std::nullopt);
}

TEST_F(SmallViews, EditingShortcutsReachTheFieldEditorAndTheChain) {
  field->isEditable = true;
  field->selectionStart = 0;
  field->selectionLength = 0;
  press("a", kCommand);
  EXPECT_EQ(field->selectedText(), "hello");
  press("x", kCommand);
  EXPECT_EQ(field->stringValue, "");
  EXPECT_EQ(pasted(), "hello");
  press("v", kCommand);
  press("v", kCommand);
  EXPECT_EQ(field->stringValue, "hellohello");
  // Undo and redo have no field editor here: they go on to the window.
  press("z", kCommand);
  press("Z", kCommand | kShift);
  EXPECT_EQ(reached, (std::vector<std::string>{"undo:", "redo:"}));
  // Shift-Command-X is not the field's.
  press("X", kCommand | kShift);
  EXPECT_EQ(field->stringValue, "hellohello");
}

}  // namespace
