/*
 * Checks the row that makeMoreOptionsRow builds: a 251 x 18 view holding one borderless
 * momentary-change button that carries the tag and action. The third argument picks the up or down
 * chevron unless image names are passed, and the button gets a 16-point medium symbol
 * configuration. Before macOS 11 it uses the app's images with no configuration.
 */
#include <gtest/gtest.h>

#include "small_views_fixture.h"
#include "ui/menu_view_more_options.h"

using namespace orvane;
using orvane_test::SmallViews;

namespace {

TEST_F(SmallViews, TheMoreOptionsRowShowsChevronsAndFitsTheMenu) {
  auto row = makeMoreOptionsRow("moreOptionsClicked:", true, 12);
  EXPECT_TRUE(row->isMore);
  EXPECT_EQ(row->tagNumber, 12);
  EXPECT_EQ(row->frame(), platform::makeRect(0, 0, 251, 18));
  auto button = row->clickableButton;
  ASSERT_TRUE(button);
  EXPECT_EQ(button->superview(), row);
  // The button reaches one point above and one below the 18-point row.
  EXPECT_EQ(button->frame(), platform::makeRect(15, -1, 221, 20));
  EXPECT_EQ(button->image->name, "chevron.compact.up");
  EXPECT_EQ(button->alternateImage->name, "minus");
  EXPECT_EQ(button->buttonType, platform::ButtonType::momentaryChange);
  EXPECT_FALSE(button->isBordered);
  EXPECT_EQ(button->tag, 12);
  EXPECT_EQ(button->action, "moreOptionsClicked:");
  EXPECT_EQ(button->symbolConfiguration->pointSize, 16);
  EXPECT_EQ(button->symbolConfiguration->weight, platform::FontWeight::medium);

  // With true the button keeps 221 points; with false the row takes the 300 and the button 270, 30
  // points narrower, as 221 is against 251.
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
