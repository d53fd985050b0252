/*
 * Tests the grid-row builders of GUI: makeGrid's columns and spacing, the height each add*Row
 * returns and gives its row, where cells and merges land, and how checkbox and radio rows take
 * their state from prefs, app-wide or per device through a tag. Most tests add rows to the
 * fixture's grid and inspect the newest row through lastButton. The height table builds a fresh
 * grid per case instead, so row 0 is always the row just added. A clicked checkbox reaches a
 * handler on the pane's view controller through the responder chain.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/prefs.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/view_controller.h"
#include "ui/editable_ns_text_field.h"
#include "ui/gui.h"
#include "ui_fixture.h"
#include "support/recorded.h"

using namespace orvane;
using platform::Button;
using platform::ControlState;
using platform::GridView;
using orvane_test::gridCellAs;

namespace {

class GridRows : public orvane_test::UiTest {
 protected:
  // Gtest builds a new fixture for every test, so each test starts with an empty grid in the kit's
  // standard widths.
  std::shared_ptr<GridView> grid = GUI::makeGrid(GUI::gridColumnWidth1, GUI::gridColumnWidth2, GUI::gridColumnWidth3,
                                                 GUI::gridColumnWidth4);
  // The control of the last label-and-control row.
  std::shared_ptr<Button> lastButton() const {
    // Column 1 holds the control; numberOfRows() - 1 is the newest row, so a row must have been
    // added first.
    return gridCellAs<Button>(*grid, 1, grid->numberOfRows() - 1);
  }
};

TEST_F(GridRows, TheGridHasFourColumnsWithTheKitsSpacing) {
  // A new grid has its four columns but no rows until a builder adds one.
  EXPECT_EQ(grid->numberOfColumns(), 4u);
  EXPECT_EQ(grid->numberOfRows(), 0u);
  EXPECT_EQ(grid->rowSpacing, 6);
  EXPECT_EQ(grid->columnSpacing, 10);
  EXPECT_FALSE(grid->translatesAutoresizingMaskIntoConstraints);
  EXPECT_EQ(grid->column(0)->xPlacement, platform::GridCellPlacement::trailing);
  EXPECT_EQ(grid->column(3)->xPlacement, platform::GridCellPlacement::leading);
  EXPECT_EQ(grid->column(2)->width, 270);
  EXPECT_EQ(GUI::sectionBoxWidth, 793);
}

// Each builder's returned height, and the height it gave its row.
struct HeightCase {
  // Printed with each failed expectation to name the case.
  const char* what;
  // The builder under test, given the case's fresh grid.
  std::function<double(GridView&)> add;
  // The height the builder must return, row spacing included.
  double returned;
  std::size_t rows;
  // nullopt where the builder sets no height on its row.
  std::optional<double> rowHeight;  // of the first row added
};

TEST_F(GridRows, EveryBuilderReturnsTheHeightItAdded) {
  const auto gray = platform::Color{0.5, 0.5, 0.5, 1};
  const std::string threeLines = "one\ntwo\nthree";
  // The returned height is the row height plus the row spacing of 6: empty help 16 + 6 = 22,
  // full-width 30 + 6 = 36. Text heights follow the line count: 3 x 16 = 48, small 3 x 14 = 42,
  // monospaced 3 x 13 = 39, a line count of 2 gives 32. The checkbox with help is 14 + 4 padding +
  // 6 + 30 help row + 6 = 60 over two rows. The separator is 1 + 5 + 7 + 6 = 19, the inset one 1 +
  // 0 + 2 + 6 = 9.
  const std::vector<HeightCase> cases = {
      {"absent help", [](GridView& g) { return GUI::addHelpTextRow(g, std::nullopt, 16); }, 0, 0, std::nullopt},
      {"empty help", [](GridView& g) { return GUI::addHelpTextRow(g, "", 16); }, 22, 1, 16},
      {"text, three lines",
       [&](GridView& g) { return GUI::addTextRow(g, {.label = "EDID:", .text = threeLines, .countLines = true}); }, 54,
       1, 48},
      {"small text",
       [&](GridView& g) {
         return GUI::addTextRow(g, {.label = "EDID:", .text = threeLines, .small = true, .countLines = true});
       },
       48, 1, 42},
      {"monospaced text",
       [&](GridView& g) {
         return GUI::addTextRow(g, {.text = threeLines, .small = true, .monospaced = true, .countLines = true});
       },
       45, 1, 39},
      {"text with a given line count", [](GridView& g) { return GUI::addTextRow(g, {.text = "a", .lineCount = 2}); },
       38, 1, 32},
      {"checkbox", [](GridView& g) { return GUI::addCheckboxRow(g, {.title = "On"}); }, 22, 1, 16},
      {"small checkbox with padding and help",
       [](GridView& g) {
         return GUI::addCheckboxRow(g, {.title = "On", .helpText = "Why", .bottomPadding = 4, .helpRowHeight = 30,
                                        .small = true});
       },
       14 + 4 + 6 + 30 + 6, 2, 14},
      {"radio with help",
       [](GridView& g) { return GUI::addRadioRow(g, {.title = "A", .helpText = "", .key = PrefKey::value}); },
       22 + 22, 2, 16},
      {"separator", [&](GridView& g) { return GUI::addSeparatorRow(g, gray, 5, 7); }, 19, 1, 1},
      {"inset separator", [&](GridView& g) { return GUI::addInsetSeparatorRow(g, gray, 0, 2); }, 9, 1, 1},
      {"full-width row", [](GridView& g) { return GUI::addFullWidthRow(g, 30); }, 36, 1, 30},
      {"view row",
       [](GridView& g) { return GUI::addViewRow(g, "Slider", std::make_shared<platform::View>(), false, 3, 24); }, 33,
       1, std::nullopt},
  };
  for (const auto& c : cases) {
    // A fresh grid per case keeps row(0) the row this builder added.
    auto g = GUI::makeGrid(280, 230, 270, 9);
    EXPECT_EQ(c.add(*g), c.returned) << c.what;
    ASSERT_EQ(g->numberOfRows(), c.rows) << c.what;
    // Absent help adds no row, so there is no row 0 to check.
    if (c.rows > 0) {
      EXPECT_EQ(g->row(0)->height, c.rowHeight) << c.what;
    }
  }
}

TEST_F(GridRows, RowsPlaceTheirViewsAsThePanesExpect) {
  // Label, control and help give two rows; the help text goes in row 1 under the control.
  GUI::addCheckboxRow(*grid, {.label = "Start:", .title = "Launch at login", .helpText = "Help", .bottomPadding = 3});
  // The control spans columns 1 and 2; so does the help text under it.
  ASSERT_EQ(grid->merges().size(), 2u);
  EXPECT_EQ(grid->merges()[0].columns, (platform::GridRange{1, 2}));
  EXPECT_EQ(grid->merges()[1].rows, (platform::GridRange{1, 1}));
  EXPECT_EQ(grid->row(0)->bottomPadding, 3);
  auto help = gridCellAs<platform::TextField>(*grid, 1, 1);
  ASSERT_TRUE(help);
  EXPECT_EQ(help->stringValue, "Help");
  EXPECT_EQ(help->font, platform::Font::systemFont(11));
  // The help colour is the secondary label colour as resolved in the aqua appearance.
  EXPECT_EQ(help->textColor, platform::resolveColor(platform::NamedColor::secondaryLabel, platform::AppearanceName::aqua));
  EXPECT_EQ(gridCellAs<platform::TextField>(*grid, 0, 0)->stringValue, "Start:");

  // Separators: full width and filled, or 773 wide and centred.
  GUI::addSeparatorRow(*grid, platform::Color::black(), 0, 0);
  GUI::addInsetSeparatorRow(*grid, platform::Color::black(), 0, 0);
  auto line = gridCellAs<platform::Box>(*grid, 0, 2);
  auto inset = gridCellAs<platform::Box>(*grid, 0, 3);
  // The full separator's width is in its frame; the inset one is held at 773 by a width constraint
  // instead.
  EXPECT_EQ(line->frame().size, (platform::Size{819, 1}));
  EXPECT_EQ(grid->cell(0, 2)->xPlacement, platform::GridCellPlacement::fill);
  EXPECT_EQ(inset->constantConstraint(platform::LayoutAnchor::width), 773);
  EXPECT_EQ(grid->cell(0, 3)->xPlacement, platform::GridCellPlacement::center);
  // The newest merge, the inset separator's, starts at column 0.
  EXPECT_EQ(orvane_test::lastRecorded(grid->merges(), "the grid merges").columns, (platform::GridRange{0, 4}));

  // A monospaced selectable text is an editable-shortcut field in the fixed-pitch font.
  GUI::addTextRow(*grid, {.text = "00 ff", .small = true, .monospaced = true, .selectable = true});
  // Row 4, after the checkbox and its help row and the two separators.
  auto text = gridCellAs<EditableNSTextField>(*grid, 1, 4);
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->isSelectable);
  EXPECT_FALSE(text->isEditable);
  EXPECT_EQ(text->font, platform::Font::userFixedPitchFont(11));
  // The monospaced text breaks by character rather than by word.
  EXPECT_EQ(text->lineBreakMode, platform::LineBreakMode::byCharWrapping);
}

TEST_F(GridRows, ARadioButtonIsOnWhenTheIntegerSettingEqualsItsTag) {
  // Unset: only the radio of tag 0 is on.
  for (std::int64_t tag : {0, 1, 2}) GUI::addRadioRow(*grid, {.title = "T", .key = PrefKey::menuLevelContrast, .tag = tag});
  EXPECT_EQ(gridCellAs<Button>(*grid, 1, 0)->state, ControlState::on);
  EXPECT_EQ(gridCellAs<Button>(*grid, 1, 1)->state, ControlState::off);
  EXPECT_EQ(gridCellAs<Button>(*grid, 1, 2)->state, ControlState::off);

  // With an item the setting is key@2:item-; the identifier stays the raw value.
  prefs().set("menuLevelContrast@2:v1m2-", std::int64_t{2});
  GUI::addRadioRow(*grid, {.title = "T", .key = PrefKey::menuLevelContrast, .item = "v1m2", .tag = 2, .small = true});
  EXPECT_EQ(lastButton()->state, ControlState::on);
  // The identifier keeps the plain key name even though the state came from the item-scoped key.
  EXPECT_EQ(lastButton()->identifier, "menuLevelContrast");
  EXPECT_EQ(lastButton()->tag, 2);
  EXPECT_EQ(lastButton()->controlSize, platform::ControlSize::small);
  // A given state wins over the setting.
  GUI::addRadioRow(*grid, {.title = "T", .state = false, .key = PrefKey::menuLevelContrast, .item = "v1m2", .tag = 2});
  EXPECT_EQ(lastButton()->state, ControlState::off);
}

struct CheckboxCase {
  const char* what;
  // Passed to addCheckboxRow as given.
  GUI::CheckboxRowParams params;
  bool on;
  // nullopt where the checkbox carries no identifier, as when it has no key.
  std::optional<std::string> identifier;
  // The tag the button must end up with.
  std::int64_t tag;
};

TEST_F(GridRows, ACheckboxReadsItsSettingGloballyOrForItsDevice) {
  auto display = addDisplay("A");
  const auto tag = display->tagNumber;
  // Stored under the display's own key for item v1m2, so only a tag naming this display finds it.
  prefs().set(display->prefsKey(PrefKey::isOverrideEnabled, "v1m2"), true);
  // The app-wide setting, read by the global and noTag cases.
  prefs().set(prefsKey(PrefKey::hideMenuIcon), true);
  // Cases show the rules: inverted flips the reading, so an unset inverted key is on; noTag reads
  // the app-wide key and drops tag 9 to 0; the item appears in the identifier only with
  // itemInIdentifier; a tag naming no display reads off even when inverted.
  const std::vector<CheckboxCase> cases = {
      {"neither key nor state", {.title = "T", .tag = 5}, false, std::nullopt, 5},
      {"given state", {.state = true, .key = PrefKey::hideMenuIcon, .global = true}, true, "hideMenuIcon", 0},
      {"global key", {.key = PrefKey::hideMenuIcon, .global = true}, true, "hideMenuIcon", 0},
      {"global inverted", {.key = PrefKey::hideMenuIcon, .global = true, .inverted = true}, false, "hideMenuIcon", 0},
      {"inverted and unset", {.key = PrefKey::enable16K, .global = true, .inverted = true}, true, "enable16K", 0},
      {"noTag reads the app-wide key and keeps no tag",
       {.key = PrefKey::hideMenuIcon, .tag = 9, .noTag = true},
       true,
       "hideMenuIcon",
       0},
      {"per device, with the item in the identifier",
       {.key = PrefKey::isOverrideEnabled, .item = "v1m2", .itemInIdentifier = true, .tag = tag},
       true,
       "isOverrideEnabled@2:v1m2-",
       tag},
      {"an item without itemInIdentifier",
       {.key = PrefKey::isOverrideEnabled, .item = "v1m2", .tag = tag},
       true,
       "isOverrideEnabled",
       tag},
      {"a tag of no device, even inverted",
       {.key = PrefKey::isOverrideEnabled, .inverted = true, .tag = tag + 100},
       false,
       "isOverrideEnabled",
       tag + 100},
  };
  for (const auto& c : cases) {
    // All cases share one grid; lastButton reads the row each case added.
    GUI::addCheckboxRow(*grid, c.params);
    EXPECT_EQ(lastButton()->state == ControlState::on, c.on) << c.what;
    EXPECT_EQ(lastButton()->identifier, c.identifier) << c.what;
    EXPECT_EQ(lastButton()->tag, c.tag) << c.what;
  }
  // Default params apart from enabled, to show disabling reaches the button.
  GUI::addCheckboxRow(*grid, {.enabled = false});
  EXPECT_FALSE(lastButton()->isEnabled);
}

TEST_F(GridRows, AClickedCheckboxReachesThePaneThroughTheResponderChain) {
  // The pane's view controller stores the checkbox's state under its identifier.
  auto pane = std::make_shared<platform::ViewController>();
  pane->setView(std::make_shared<platform::View>());
  pane->view()->addSubview(grid);
  // The handler stores the sender's state under its identifier, which names the preference.
  pane->setActionHandler("togglePreference:", [](platform::Object* sender) {
    auto* box = dynamic_cast<Button*>(sender);
    prefs().set(*box->identifier, box->state == ControlState::on);
  });
  GUI::addCheckboxRow(*grid, {.title = "Hide the icon", .key = PrefKey::hideMenuIcon, .noTag = true,
                              .action = "togglePreference:"});
  // The checkbox has no target, so its action travels up the responder chain from the grid inside
  // the pane's view to the view controller.
  EXPECT_FALSE(lastButton()->target.lock());
  // The setting is unset, so the checkbox starts off; the click turns it on and the handler stores
  // true.
  lastButton()->performClick();
  EXPECT_TRUE(prefs().boolForKey("hideMenuIcon"));
  // The next build of the pane shows the stored state.
  GUI::addCheckboxRow(*grid, {.key = PrefKey::hideMenuIcon, .noTag = true});
  // A later row for the same key reads the stored true.
  EXPECT_EQ(lastButton()->state, ControlState::on);
}

}  // namespace
