// The refresh-rate, colour-depth and rotation submenus: the runs of equal
// rates and depths, the further submenus of the other modes in text order,
// the two-item minimum, and the rotation the system reports.
#include <gtest/gtest.h>

#include "display/display_arrangement.h"
#include "menu/mode_submenus.h"
#include "menu/resolution_submenu.h"
#include "platform/sim/graphics.h"
#include "submenu_fixture.h"

namespace orvane_test {
namespace {

using orvane::PrefKey;
using Lines = std::vector<std::string>;

void setBool(PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), on); }

class ModeSubmenus : public SubmenuTest {
 protected:
  // On this machine: 2 a 4K monitor at 1920x1080 HiDPI 60Hz, with 50Hz and
  // 10 bpc variants; 3 a 1920x1200 monitor with a 10 bpc variant; 5 a monitor
  // at 1920x1080 30Hz whose 2560x1440 modes have four other rates; 6 and 7
  // three 1920x1080 modes whose rate texts read 60Hz, 59.94Hz, 60Hz and 60Hz,
  // 60Hz, 59.94Hz.
  std::string machineFile() const override { return "mode_menus.json"; }
  // The value fields of the submenu's items that carry one, in order.
  static std::vector<std::int64_t> values(const std::shared_ptr<platform::MenuItem>& holder) {
    std::vector<std::int64_t> out;
    for (auto& item : submenuOf(holder)->items())
      if (!item->isSeparatorItem() && !item->hasSubmenu()) out.push_back(valueField(*item));
    return out;
  }
};

TEST_F(ModeSubmenus, RefreshRatesOfTheCurrentSizeThenTheOthersInTextOrder) {
  auto rates = orvane::makeRefreshRateSubmenu(display(2));
  ASSERT_TRUE(rates);
  EXPECT_EQ(rates->title, "Refresh Rate");
  EXPECT_EQ(imageOf(*rates), "square.stack.3d.forward.dottedline");
  EXPECT_EQ(titles(rates), (Lines{"[on] 60Hz", "50Hz", "---", "More Refresh Rates"}));
  EXPECT_EQ(values(rates), (std::vector<std::int64_t>{1, 9}));
  for (auto& item : submenuOf(rates)->items())
    if (!item->isSeparatorItem() && !item->hasSubmenu()) {
      EXPECT_EQ(item->action, "displayResolution:");
      EXPECT_EQ(deviceField(*item), display(2)->tagNumber);
    }
  EXPECT_EQ(titles(itemTitled(rates, "More Refresh Rates")), Lines{"30Hz - 3840x2160 LoDPI, 8 bpc, Native"});
  EXPECT_EQ(imageOf(*itemTitled(rates, "More Refresh Rates")), "ellipsis.circle");

  // The other rates' texts sort as text: 60Hz, 59.94Hz, 144Hz, 120Hz; a mode
  // lower than 720 lines only when allowed.
  const Lines more{"60Hz - 2560x1440 LoDPI, 8 bpc", "59.94Hz - 2560x1440 LoDPI, 8 bpc",
                   "144Hz - 2560x1440 LoDPI, 8 bpc", "120Hz - 2560x1440 LoDPI, 8 bpc"};
  rates = orvane::makeRefreshRateSubmenu(display(5));
  EXPECT_EQ(titles(rates), (Lines{"[on] 30Hz", "---", "More Refresh Rates"}));
  EXPECT_EQ(titles(itemTitled(rates, "More Refresh Rates")), more);
  setBool(PrefKey::enableLessThan720p, true);
  Lines withLow = more;
  withLow.push_back("75Hz - 1280x600 LoDPI, 8 bpc");
  EXPECT_EQ(titles(itemTitled(orvane::makeRefreshRateSubmenu(display(5)), "More Refresh Rates")), withLow);
}

TEST_F(ModeSubmenus, OnlyNeighbouringRepeatsOfARateAreDropped) {
  struct Case {
    std::uint32_t display;
    Lines titles;
    std::vector<std::int64_t> modes;
  };
  const Case cases[] = {
      {6, {"[on] 60Hz", "59.94Hz", "[on] 60Hz"}, {1, 2, 3}},
      {7, {"[on] 60Hz", "59.94Hz"}, {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.display);
    auto rates = orvane::makeRefreshRateSubmenu(display(c.display));
    ASSERT_TRUE(rates);
    EXPECT_EQ(titles(rates), c.titles);
    EXPECT_EQ(values(rates), c.modes);
  }
  // A display whose only rate is its current one has no submenu.
  EXPECT_FALSE(orvane::makeRefreshRateSubmenu(display(3)));
  EXPECT_FALSE(hasEntryItemAt("Plain 24", {"Refresh Rate"}));
}

TEST_F(ModeSubmenus, ColourDepthsOfTheCurrentSizeAndRate) {
  auto depths = orvane::makeColorDepthSubmenu(display(2));
  ASSERT_TRUE(depths);
  EXPECT_EQ(depths->title, "Color Depth");
  EXPECT_EQ(imageOf(*depths), "paintpalette");
  EXPECT_EQ(titles(depths), (Lines{"10 bpc", "[on] 8 bpc"}));
  EXPECT_EQ(values(depths), (std::vector<std::int64_t>{10, 1}));
  // One depth alone is no submenu; a depth found only in other sizes makes one with its further submenu.
  EXPECT_FALSE(orvane::makeColorDepthSubmenu(display(5)));
  display(5)->resolutions[2].bitsPerSample = 10;
  depths = orvane::makeColorDepthSubmenu(display(5));
  ASSERT_TRUE(depths);
  EXPECT_EQ(titles(depths), (Lines{"[on] 8 bpc", "---", "More Color Depths"}));
  EXPECT_EQ(titles(itemTitled(depths, "More Color Depths")), Lines{"10 bpc - 2560x1440 LoDPI, 60Hz"});
  EXPECT_EQ(valueField(*itemTitled(itemTitled(depths, "More Color Depths"), "10 bpc - 2560x1440 LoDPI, 60Hz")), 2);
}

TEST_F(ModeSubmenus, RotationChecksTheQuarterTurnTheSystemReports) {
  auto rotation = orvane::makeRotationSubmenu(display(2));
  ASSERT_TRUE(rotation);
  EXPECT_EQ(rotation->title, "Screen Rotation");
  EXPECT_EQ(imageOf(*rotation), "rotate.right");
  EXPECT_EQ(values(rotation), (std::vector<std::int64_t>{0, 90, 180, 270}));
  EXPECT_EQ(entryAt(submenuOf(rotation)->items(), 1, "rotation item")->action, "displayOrientation:");
  struct Case {
    double reported;
    Lines titles;
  };
  const Case cases[] = {
      {0, {"[on] No Screen Rotation", "Rotate Screen by 90°", "Rotate Screen by 180°", "Rotate Screen by 270°"}},
      {45, {"No Screen Rotation", "Rotate Screen by 90°", "Rotate Screen by 180°", "Rotate Screen by 270°"}},
      {270.9, {"No Screen Rotation", "Rotate Screen by 90°", "Rotate Screen by 180°", "[on] Rotate Screen by 270°"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported);
    ASSERT_TRUE(platform::sim::setReportedRotation(2, c.reported));
    EXPECT_EQ(titles(orvane::makeRotationSubmenu(display(2))), c.titles);
  }
  // A display that cannot rotate has none.
  EXPECT_FALSE(orvane::makeRotationSubmenu(display(3)));
}

TEST_F(ModeSubmenus, AMirrorTargetKeepsOnlyItsRotation) {
  orvane::configureMirror(3, 2);
  advance(1.1);
  ASSERT_TRUE(display(2)->mirroring.isMirrorTarget);
  EXPECT_FALSE(orvane::makeRefreshRateSubmenu(display(2)));
  EXPECT_FALSE(orvane::makeColorDepthSubmenu(display(2)));
  EXPECT_TRUE(orvane::makeRotationSubmenu(display(2)));
  setBool(PrefKey::allowResolutionMenuForMirrorTarget, true);
  EXPECT_TRUE(orvane::makeRefreshRateSubmenu(display(2)));
  EXPECT_TRUE(orvane::makeColorDepthSubmenu(display(2)));
}

// On this machine: 2 a monitor at 1920x1080 60Hz 8 bpc (mode 1) whose other
// modes are 1920x1200 (2) and 2560x1080 (3) at 60Hz, 1280x719 (4) and 1280x720
// (5) at 50Hz, and 1280x719 (6) and 1280x720 (7) at 60Hz and 10 bpc.
class ModeEdges : public ModeSubmenus {
 protected:
  std::string machineFile() const override { return "mode_edges.json"; }
};

TEST_F(ModeEdges, TheResolutionListsPutTheWiderModeFirstThoughItIsShorter) {
  auto holder = orvane::makeResolutionSubmenu(display(2));
  ASSERT_TRUE(holder);
  // No HiDPI mode: the low-resolution modes follow without header, and the
  // "More Resolutions" holder without separator.
  EXPECT_EQ(titles(holder), (Lines{"Favorites", "Set Current As", "---", "Default Resolution LoDPI", "---", "2560x1080",
                                   "1920x1200", "[on] 1920x1080, Default, Native", "More Resolutions"}));
  EXPECT_EQ(valueField(*itemTitled(holder, "2560x1080")), 3);
  EXPECT_EQ(valueField(*itemTitled(holder, "1920x1200")), 2);
  // The rest: all as wide, the taller ones first, then by mode number.
  EXPECT_EQ(values(itemTitled(holder, "More Resolutions")), (std::vector<std::int64_t>{5, 7, 4, 6}));
}

TEST_F(ModeEdges, TheMoreListsKeepAModeOf720LinesAndDropALowerOne) {
  EXPECT_EQ(values(itemTitled(orvane::makeRefreshRateSubmenu(display(2)), "More Refresh Rates")),
            (std::vector<std::int64_t>{5}));
  EXPECT_EQ(values(itemTitled(orvane::makeColorDepthSubmenu(display(2)), "More Color Depths")),
            (std::vector<std::int64_t>{7}));
  setBool(PrefKey::enableLessThan720p, true);
  EXPECT_EQ(values(itemTitled(orvane::makeRefreshRateSubmenu(display(2)), "More Refresh Rates")),
            (std::vector<std::int64_t>{5, 4}));
  EXPECT_EQ(values(itemTitled(orvane::makeColorDepthSubmenu(display(2)), "More Color Depths")),
            (std::vector<std::int64_t>{7, 6}));
}

}  // namespace
}  // namespace orvane_test
