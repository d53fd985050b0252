#include <gtest/gtest.h>

#include <vector>

#include "platform/widgets/pasteboard.h"
#include "platform/widgets/scroll_view.h"
#include "platform/widgets/window.h"
#include "ui/editable_ns_text_field.h"
#include "ui/menu_view_more_options.h"
#include "ui/vertical_only_ns_scroll_view.h"
#include "ui_fixture.h"

using namespace orvane;
using platform::WidgetEvent;

namespace {

constexpr std::uint64_t kCommand = 0x100000, kShift = 0x20000, kControl = 0x40000, kOption = 0x80000;

class SmallViews : public orvane_test::UiTest {
 protected:
  // A key window showing a selectable field with "hello" all selected; the
  // window records the actions that reach it along the responder chain.
  void SetUp() override {
    UiTest::SetUp();
    window = platform::Window::create(platform::makeRect(100, 100, 300, 100),
                                      platform::WindowStyle::titled | platform::WindowStyle::closable);
    field = EditableNSTextField::labelWithString("hello");
    field->isSelectable = true;
    window->contentView()->addSubview(field);
    for (const char* action : {"undo:", "redo:"})
      window->setActionHandler(action, [this, action](platform::Object*) { reached.push_back(action); });
    window->makeKeyAndOrderFront();
    field->selectionLength = 5;
    platform::Pasteboard::general().clearContents();
  }
  void press(const std::string& key, std::uint64_t modifiers) { window->sendEvent(WidgetEvent::key(8, key, modifiers)); }
  std::optional<std::string> pasted() const { return platform::Pasteboard::general().stringForType(); }

  std::shared_ptr<platform::Window> window;
  std::shared_ptr<EditableNSTextField> field;
  std::vector<std::string> reached;
};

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

TEST_F(SmallViews, OnlySidewaysScrollingIsPassedOn) {
  auto outer = std::make_shared<platform::ScrollView>(platform::makeRect(0, 0, 200, 100));
  auto wide = std::make_shared<platform::View>(platform::makeRect(0, 0, 800, 100));
  outer->setDocumentView(wide);
  auto inner = std::make_shared<VerticalOnlyNSScrollView>(platform::makeRect(0, 0, 200, 100));
  inner->setDocumentView(std::make_shared<platform::View>(platform::makeRect(0, 0, 200, 400)));
  wide->addSubview(inner);

  inner->scrollWheel(WidgetEvent::scroll(0, -30));
  EXPECT_EQ(inner->scrollLog().size(), 1u);
  EXPECT_TRUE(outer->scrollLog().empty());
  inner->scrollWheel(WidgetEvent::scroll(-40, 0));
  ASSERT_EQ(outer->scrollLog().size(), 1u);
  EXPECT_EQ(outer->scrollLog()[0], (platform::Point{40, 0}));
  EXPECT_EQ(inner->scrollLog().size(), 2u);
}

TEST_F(SmallViews, TheMoreOptionsRowShowsChevronsAndFitsTheMenu) {
  auto row = makeMoreOptionsRow("moreOptionsClicked:", true, 12);
  EXPECT_TRUE(row->isMore);
  EXPECT_EQ(row->tagNumber, 12);
  EXPECT_EQ(row->frame(), platform::makeRect(0, 0, 251, 18));
  auto button = row->clickableButton;
  ASSERT_TRUE(button);
  EXPECT_EQ(button->superview(), row);
  EXPECT_EQ(button->frame(), platform::makeRect(15, -1, 221, 20));
  EXPECT_EQ(button->image->name, "chevron.compact.up");
  EXPECT_EQ(button->alternateImage->name, "minus");
  EXPECT_EQ(button->buttonType, platform::ButtonType::momentaryChange);
  EXPECT_FALSE(button->isBordered);
  EXPECT_EQ(button->tag, 12);
  EXPECT_EQ(button->action, "moreOptionsClicked:");
  EXPECT_EQ(button->symbolConfiguration->pointSize, 16);
  EXPECT_EQ(button->symbolConfiguration->weight, platform::FontWeight::medium);

  row->layout(300, true);
  EXPECT_EQ(button->frame().size.width, 221);
  row->layout(300, false);
  EXPECT_EQ(row->frame().size.width, 300);
  EXPECT_EQ(button->frame().size.width, 270);

  // Collapsed, and with names of its own.
  EXPECT_EQ(makeMoreOptionsRow("m:", false, 0)->clickableButton->image->name, "chevron.compact.down");
  auto named = makeMoreOptionsRow("m:", false, 0, "plus.circle", "minus.circle");
  EXPECT_EQ(named->clickableButton->image->name, "plus.circle");
  EXPECT_EQ(named->clickableButton->alternateImage->name, "minus.circle");
  // Before macOS 11 the chevrons are the app's images, without a symbol configuration.
  setSystem(10, 15);
  auto legacy = makeMoreOptionsRow("m:", true, 0)->clickableButton;
  EXPECT_EQ(legacy->image->name, "chevron_compact_up");
  EXPECT_FALSE(legacy->image->isSymbol);
  EXPECT_FALSE(legacy->symbolConfiguration);
}

}  // namespace
