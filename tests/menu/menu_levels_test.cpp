// Menu levels, item identifiers and the in-place folding of the items shown
// only when expanded, on menus built by hand.
#include <gtest/gtest.h>

#include "support/test_devices.h"
#include "base/prefs.h"
#include "menu/menu_rebuild.h"
#include "menu_fixture.h"
#include "ui/menu_view_more_options.h"
#include "ui/slider.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using platform::MenuItem;

// Seven test displays named D1 to D7 are added before each test without launching the app; they
// take tag numbers in order of addition.
class MenuLevels : public StatusMenuTest {
 protected:
  void SetUp() override {
    StatusMenuTest::SetUp();
    for (int i = 1; i <= 7; ++i) {
      auto d = std::make_shared<TestDisplay>("D" + std::to_string(i));
      ASSERT_TRUE(orvane::addDevice(d));
      devices.push_back(d);
    }
  }
  void setLevel(PrefKey key, std::int64_t level) { orvane::prefs().set(orvane::prefsKey(key), level); }
  std::vector<std::shared_ptr<TestDisplay>> devices;  // tag numbers 1 to 7
};

// Level 1 gives prefix "l"; levels 0, 2 and 5 give "m"; level 3 gives no identifier. Then comes
// the device's tag, or 0 without one, then the view height to one decimal, left out when 0. For
// example, level 2, tag 3 and height 44 give "m,3,44.0".
TEST_F(MenuLevels, IdentifierCarriesLevelTagAndViewHeight) {
  struct Case {
    std::int64_t level;
    int tag;  // 0: no device
    double height;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {1, 3, 0, "l,3"},       {2, 3, 44, "m,3,44.0"}, {1, 7, 24, "l,7,24.0"}, {0, 7, 24, "m,7,24.0"},
      {5, 7, 0, "m,7"},       {3, 3, 44, std::nullopt}, {1, 0, 0, "l,0"},      {2, 0, 30.5, "m,0,30.5"},
  };
  for (const auto& c : cases) {
    setLevel(PrefKey::menuLevelBrightness, c.level);
    // Tags start at 1, so tag - 1 indexes devices.
    const orvane::Device* device = c.tag ? devices[static_cast<std::size_t>(c.tag - 1)].get() : nullptr;
    EXPECT_EQ(orvane::menuLevelIdentifier(PrefKey::menuLevelBrightness, device, c.height), c.expected)
        << "level " << c.level << " tag " << c.tag;
  }
}

// A menu of one owner (tag 5) with a separator first, a plain "m" item, a
// separator, a slider row, a separator, a plain "l" item, and another owner's
// "m" item.
class MoreOptions : public MenuLevels {
 protected:
  // A plain item whose title and identifier are both `id`.
  static std::shared_ptr<MenuItem> plain(const std::string& id) {
    auto item = MenuItem::make(id, "pick:");
    item->identifier = id;
    return item;
  }
  static std::shared_ptr<MenuItem> separator(const std::string& id) {
    auto item = MenuItem::separator();
    item->identifier = id;
    return item;
  }
  // An untitled item carrying a 251 by 44 view, shaped like a slider row.
  static std::shared_ptr<MenuItem> row(const std::string& id) {
    auto item = MenuItem::make("");
    item->setView(std::make_shared<platform::View>(platform::makeRect(0, 0, 251, 44)));
    item->identifier = id;
    return item;
  }
  void SetUp() override {
    MenuLevels::SetUp();
    menu = {separator("l,5"), plain("m,5"), separator("l,5"), row("m,5,44.0"), separator("l,5"), plain("l,5"),
            row("m,6,30.0")};
  }
  // isHidden of each item, in menu order, for comparing whole patterns.
  std::vector<bool> hidden() const {
    std::vector<bool> out;
    for (auto& i : menu) out.push_back(i->isHidden);
    return out;
  }
  double height(std::size_t i) const { return menu[i]->view()->frame().size.height; }
  std::vector<std::shared_ptr<MenuItem>> menu;
};

// Folding owner 5 hides its "m" plain item and flattens its "m" row to height 0 without hiding it;
// separators 0, 2 and 4 hide because none follows a shown plain item.
TEST_F(MoreOptions, FoldingHidesPlainItemsAndFlattensRowsUnfoldingRestoresThem) {
  orvane::applyMoreOptions(menu, 5, false);
  // Folded: the "m" item hides, the row stays with height 0; separators show
  // only right after a plain item.
  EXPECT_EQ(hidden(), (std::vector<bool>{true, true, true, false, true, false, false}));
  EXPECT_EQ(height(3), 0);
  EXPECT_EQ(height(6), 44);  // another owner's row is untouched

  // Unfolding reads the row's height back from its identifier (44.0) and shows separator 2, which
  // now follows the shown "m" item; separator 4 follows a row, so it stays hidden. Owner 6 counts
  // as having "m" items through its row; tag 0 has none.
  orvane::applyMoreOptions(menu, 5, true);
  EXPECT_EQ(hidden(), (std::vector<bool>{true, false, false, false, true, false, false}));
  EXPECT_EQ(height(3), 44.0);
  EXPECT_TRUE(orvane::hasMoreOptionItems(menu, 5));
  EXPECT_TRUE(orvane::hasMoreOptionItems(menu, 6));
  EXPECT_FALSE(orvane::hasMoreOptionItems(menu, 0));
}

// Folded, only separator 1 follows a shown plain item; unfolded, separator 4 shows too, after the
// "m" item, while 5 and 6 follow separators and stay hidden.
TEST_F(MoreOptions, OfTwoSeparatorsInARowOnlyTheFirstFollowsAPlainItem) {
  menu = {plain("l,5"), separator("l,5"), separator("l,5"), plain("m,5"), separator("l,5"), separator("m,5"),
          separator("l,5"), plain("l,5")};
  orvane::applyMoreOptions(menu, 5, false);
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, true, true, true, true, false}));
  orvane::applyMoreOptions(menu, 5, true);
  EXPECT_EQ(hidden(), (std::vector<bool>{false, false, true, false, false, true, true, false}));
}

TEST_F(MoreOptions, AnUnreadableHeightChangesNothing) {
  // Each identifier here gives no positive height, so the row keeps the 12-point height set just
  // before.
  for (const char* id : {"m,5, 44", "m,5,44x", "m,5,0", "m,5,", "m,5,nan"}) {
    menu[3]->identifier = id;
    menu[3]->view()->setFrameSize({251, 12});
    orvane::applyMoreOptions(menu, 5, true);
    EXPECT_EQ(height(3), 12) << id;
  }
  // Identifiers with one field, none, or another tag are left alone.
  auto loose = MenuItem::make("loose");
  loose->identifier = "m";
  auto bare = MenuItem::make("bare");
  orvane::applyMoreOptions({loose, bare}, 5, false);
  EXPECT_FALSE(loose->isHidden);
  EXPECT_FALSE(bare->isHidden);
  EXPECT_FALSE(orvane::hasMoreOptionItems({loose, bare}, 5));
}

// At menu width 300 each view keeps its margins from the 251 layout: the slider bar 274 (26 less),
// the value boxes 242 (58 less), while the header's power button lands at x 267, as in the header
// tests.
TEST_F(MenuLevels, ResizeFitsSlidersRowsAndHeadersToTheMenuWidth) {
  auto menu = orvane::statusMenu();
  menu->sizeOverride = platform::Size{300, 400};
  auto slider = std::make_shared<orvane::Slider>("Test:");
  slider->view = std::make_shared<platform::View>(platform::makeRect(0, 0, 251, 30));
  slider->keenSlider = std::make_shared<orvane::KeenSlider>(platform::makeRect(14, 3, 225, 21));
  slider->valueBoxLeft = std::make_shared<orvane::Slider::ValueBoxTextField>(platform::makeRect(36, 13, 193, 12));
  slider->valueBoxRight = std::make_shared<orvane::Slider::ValueBoxTextField>(platform::makeRect(36, 13, 193, 12));
  auto more = orvane::makeMoreOptionsRow("moreOptionsClicked:", false, 1);
  auto plainView = std::make_shared<platform::View>(platform::makeRect(0, 0, 1, 5));
  orvane::MenuHeaderParams params;
  params.title = "Header";
  params.usePowerButton = true;
  params.powerOn = true;
  auto header = orvane::makeMenuHeader(params);
  orvane::menuSliders() = {slider};
  orvane::menuViews() = {more, plainView, header};
  orvane::resizeMenuViews();
  EXPECT_EQ(slider->view->frame().size.width, 300);
  EXPECT_EQ(slider->keenSlider->frame().size.width, 274);
  EXPECT_EQ(slider->valueBoxLeft->frame().size.width, 242);
  EXPECT_EQ(slider->valueBoxRight->frame().size.width, 242);
  EXPECT_EQ(more->frame().size.width, 300);
  EXPECT_EQ(more->clickableButton->frame().size.width, 270);
  EXPECT_EQ(plainView->frame().size.width, 300);
  EXPECT_EQ(header->frame().size.width, 300);
  EXPECT_EQ(header->clickableButton->frame().size.width, 300);
  EXPECT_EQ(powerButton(*header)->frame(), platform::makeRect(267, 12, 20, 20));
}

}  // namespace
}  // namespace orvane_test
