/*
 * Tests stepping through a display's resolution list with changeResolution on the machine in
 * resolution_steps.json. Each press only previews the target entry, as an OSD text line plus a
 * bezel level. One mode switch follows about a second after the last press. The helpers read the
 * visible shielding-level OSD windows, the last OSD show's filled/total level and the mode changes
 * in the transaction log from a given index. The cases cover bursts, labelled entries that need
 * repeated presses, overshoot past either end, the magnification view and its conditions, and the
 * no-op paths.
 */
#include <gtest/gtest.h>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

namespace sim = platform::sim;

// resolution_steps.json: display 1 has fourteen stops (index 3 current,
// 8 default, 13 native); display 2, right beside it, has two.
constexpr std::uint32_t kWide = 1;
constexpr std::uint32_t kSmall = 2;

class ResolutionStepTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("resolution_steps.json");
    launchApp(2.0);
    // With the OSD available, previews open visible windows and bezel shows are recorded, which
    // the helpers below read.
    sim::setOSDAvailable(true);
  }
  orvane::Keyboard& keyboard() { return *orvane::app->keyboard; }
  static void setApp(orvane::PrefKey key, bool on) { orvane::prefs().set(orvane::prefsKey(key), platform::Value(on)); }
  // The visible OSD text window's line, and the symbol of the visible icon window.
  static std::string previewText() {
    for (auto& w : sim::openWindows())
      if (w->isVisible() && w->level == platform::WindowLevel::shielding)
        if (auto label = std::dynamic_pointer_cast<platform::TextField>(w->contentView())) return label->stringValue;
    return "";
  }
  static std::string previewIcon() {
    for (auto& w : sim::openWindows())
      if (w->isVisible() && w->level == platform::WindowLevel::shielding)
        if (auto image = std::dynamic_pointer_cast<platform::ImageView>(w->contentView()); image && image->image)
          return image->image->name;
    return "";
  }
  // The bezel's level of the last show, "filled/total".
  static std::string lastLevel() {
    // The bezel level is index times 100 over (count minus 1) times 100. With fourteen entries,
    // entry 4 shows "400/1300".
    auto shows = sim::osdShows();
    if (shows.empty()) return "";
    return std::to_string(shows.back().filledChiclets) + "/" + std::to_string(shows.back().totalChiclets);
  }
  // Mode numbers of every mode-kind change in the transactions from index from onward, so a test
  // sees only the switches made after its capture.
  static std::vector<std::uint32_t> modeSwitches(std::size_t from) {
    std::vector<std::uint32_t> out;
    auto log = sim::transactionLog();
    for (std::size_t i = from; i < log.size(); ++i)
      for (auto& change : log[i].changes)
        if (change.kind == sim::ConfigurationChange::Kind::mode) out.push_back(change.modeNumber);
    return out;
  }
  static std::uint32_t currentWidth(std::uint32_t id) { return knownDisplay(id)->currentMode.width; }
};

TEST_F(ResolutionStepTest, ABurstOfPressesPreviewsEachEntryAndSwitchesOnceAfterTheLast) {
  pointAt(kWide);
  const auto before = sim::transactionLog().size();
  std::vector<std::pair<std::string, std::string>> previews;
  for (int press = 0; press < 3; ++press) {
    // Starting at index 3, the presses preview entries 4, 5 and 6, 0.3 s apart.
    keyboard().changeResolution(+1);
    previews.emplace_back(previewText(), lastLevel());
    advance(0.3);
  }
  EXPECT_EQ(previews, (std::vector<std::pair<std::string, std::string>>{
                          {"1680x945", "400/1300"}, {"1792x1008", "500/1300"}, {"1920x1080", "600/1300"}}));
  EXPECT_EQ(previewIcon(), "rectangle.stack");
  // The third press came at 0.6 s: the switches of the first two are stale.
  markLog();
  // The third press was followed by 0.3 s already. After 0.99 s in total there is no switch yet,
  // and by 1.01 s there is exactly one, to mode 7. The earlier presses never switch.
  advance(0.69);
  EXPECT_TRUE(modeSwitches(before).empty());
  advance(0.02);
  EXPECT_EQ(modeSwitches(before), (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(currentWidth(kWide), 1920u);
  // Display 2 made way for the wider display 1: it now begins at 1920.
  EXPECT_TRUE(loggedContains("Global display coordinate space size is 3840.0x1080.0 "));
  EXPECT_EQ(previewText(), "") << "the switch dismisses the preview";
  advance(2.0);
  EXPECT_EQ(modeSwitches(before).size(), 1u);
}

TEST_F(ResolutionStepTest, ALabelledEntryHoldsNinePressesAndReleaseMovesOnAtOnce) {
  pointAt(kWide);
  // Five presses from index 3 reach the default entry 8, whose preview has a "(Default)" line.
  // Nine more presses stay on it.
  for (int press = 0; press < 5; ++press) keyboard().changeResolution(+1);
  EXPECT_EQ(previewText(), "2304x1296\n(Default)");
  for (int press = 0; press < 9; ++press) keyboard().changeResolution(+1);
  EXPECT_EQ(previewText(), "2304x1296\n(Default)");
  keyboard().changeResolution(+1);
  EXPECT_EQ(previewText(), "2560x1440") << "the tenth press moves on";

  // Back onto the labelled entry, then a release: the next press moves at once.
  keyboard().keyUp();
  keyboard().changeResolution(-1);
  EXPECT_EQ(previewText(), "2304x1296\n(Default)");
  keyboard().keyUp();
  keyboard().changeResolution(-1);
  EXPECT_EQ(previewText(), "2048x1152");
  const auto before = sim::transactionLog().size();
  advance(1.1);
  EXPECT_EQ(modeSwitches(before), (std::vector<std::uint32_t>{8}));
}

TEST_F(ResolutionStepTest, PressesBeyondTheEndMustBeUndoneFirst) {
  pointAt(kWide);
  // Three presses reach index 0 (1280x720) and two more overshoot. Going up, the first two presses
  // only undo that overshoot, and the third reaches 1366x768.
  for (int press = 0; press < 5; ++press) keyboard().changeResolution(-1);
  EXPECT_EQ(previewText(), "1280x720");
  std::vector<std::string> back;
  for (int press = 0; press < 3; ++press) {
    keyboard().changeResolution(+1);
    back.push_back(previewText());
  }
  EXPECT_EQ(back, (std::vector<std::string>{"1280x720", "1280x720", "1366x768"}));
}

TEST_F(ResolutionStepTest, MagnificationViewNeedsTwelveEntriesAndCountsFromTheOtherEnd) {
  setApp(orvane::PrefKey::resolutionSliderAsMagnificationLevel, true);
  pointAt(kWide);
  // In the magnification view, up goes from index 3 to 2 and the level is counted from the other
  // end: 13 minus 2 gives 1100/1300.
  keyboard().changeResolution(+1);
  EXPECT_EQ(previewText(), "1440x810") << "up moves to a lower index";
  EXPECT_EQ(previewIcon(), "plus.magnifyingglass");
  EXPECT_EQ(lastLevel(), "1100/1300") << "(count - 1) - target";
  // Four more presses reach index 0 and then hold there, so the level stops at 1300/1300 and the
  // switch lands on 1280 wide.
  for (int press = 0; press < 4; ++press) keyboard().changeResolution(+1);
  EXPECT_EQ(lastLevel(), "1300/1300") << "the first entry fills the bezel, never beyond";
  advance(1.1);
  EXPECT_EQ(currentWidth(kWide), 1280u);

  // Two entries: the setting is ignored.
  pointAt(kSmall);
  keyboard().changeResolution(-1);
  EXPECT_EQ(previewText(), "1280x720");
  EXPECT_EQ(previewIcon(), "rectangle.stack");
  advance(1.1);

  // Either of the two other settings turns the view off: up moves up again.
  std::vector<std::string> up;
  // With either setting on, up moves to a higher index again: from 1280x720 to 1366x768, then from
  // there to 1440x810.
  for (auto off : {orvane::PrefKey::doNotUsePercentageForResolutionSlider,
                   orvane::PrefKey::doNotRestrictResolutionToNativeInSlider}) {
    setApp(off, true);
    pointAt(kWide);
    keyboard().changeResolution(+1);
    up.push_back(previewText());
    advance(1.1);
    setApp(off, false);
  }
  EXPECT_EQ(up, (std::vector<std::string>{"1366x768", "1440x810"}));
}

// Limited to twelve entries the magnification view holds; limited to eleven
// the setting is ignored and up moves up again.
TEST_F(ResolutionStepTest, MagnificationViewAtExactlyTwelveEntries) {
  setApp(orvane::PrefKey::resolutionSliderAsMagnificationLevel, true);
  auto wide = knownDisplay(kWide);
  // The scale limit trims the list by maximum width, so the entry count can be set exactly at or
  // just below twelve.
  orvane::prefs().set(wide->prefsKey(orvane::PrefKey::isResolutionScaleLimit), platform::Value(true));
  struct Case {
    std::int64_t maxWidth;  // 3200 keeps 1280x720 to 3200x1800: twelve entries
    const char* from;
    const char* preview;
    const char* level;
    const char* icon;
  };
  const Case cases[] = {
      {3200, "1600x900", "1440x810", "900/1100", "plus.magnifyingglass"},
      {2880, "1440x810", "1600x900", "300/1000", "rectangle.stack"},
  };
  // At 3200 there are twelve entries: up goes from index 3 to 2 and shows 11 minus 2, 900/1100. At
  // 2880 there are eleven entries, so up goes from 1440x810 to 1600x900 and shows 300/1000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxWidth);
    orvane::prefs().set(wide->prefsKey(orvane::PrefKey::resolutionScaleMaxWidth), platform::Value(c.maxWidth));
    // The second case starts from 1440x810 because the first case's switch was applied during its
    // advance(1.1).
    ASSERT_EQ(std::to_string(currentWidth(kWide)) + "x" + std::to_string(knownDisplay(kWide)->currentMode.height), c.from);
    pointAt(kWide);
    keyboard().changeResolution(+1);
    EXPECT_EQ(previewText(), c.preview);
    EXPECT_EQ(lastLevel(), c.level);
    EXPECT_EQ(previewIcon(), c.icon);
    advance(1.1);
  }
}

TEST_F(ResolutionStepTest, NoDisplayOrNoEntriesIsALoggedNoOp) {
  const auto before = sim::transactionLog().size();
  // With the pointer far outside every display, the press finds no display and does nothing.
  sim::setMouseLocation({-50000, -50000});
  keyboard().changeResolution(+1);
  pointAt(kWide);
  // Clearing the list makes the press log that there is nothing to step through. No mode switch
  // follows even after 1.5 s.
  knownDisplay(kWide)->resolutions.clear();
  markLog();
  keyboard().changeResolution(+1);
  EXPECT_TRUE(loggedContains("No resolutions to step through for display"));
  advance(1.5);
  EXPECT_TRUE(modeSwitches(before).empty());
}

}  // namespace
}  // namespace orvane_test
