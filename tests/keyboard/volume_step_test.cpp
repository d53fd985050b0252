// The volume keys: the monitors' volume on their buses, the bezels, the echo on
// a mirror source and the feedback sound.
#include <gtest/gtest.h>

#include "keyboard/keyboard_steps_fixture.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/input.h"
#include "platform/system/osd_manager.h"
#include "support/recorded.h"

namespace orvane_test {
namespace {

class VolumeKeyTest : public KeyboardStepsTest {
 protected:
  void setVolume(std::uint32_t id, float v) {
    // advance lets simulated time pass so that this set's bus traffic comes before the marks the
    // tests take afterwards.
    ASSERT_TRUE(controller(id, Control::volume)->setValue(Control::volume, v, orvane::Controller::Transition::instant));
    advance(1.0);
  }
  // One (display, image, filled chiclets) tuple for each bezel shown since mark, in the order
  // shown.
  static std::vector<std::tuple<std::uint32_t, std::int64_t, int>> bezels(std::size_t mark) {
    std::vector<std::tuple<std::uint32_t, std::int64_t, int>> out;
    for (auto& b : bezelsSince(mark)) out.emplace_back(b.displayID, b.image, b.filledChiclets);
    return out;
  }
};

TEST_F(VolumeKeyTest, TwoSteppedMirrorsOfOneSourceEchoTheHigherVolumeOnIt) {
  launch();
  orvane::configureMirror(kPlain, kNorth);
  orvane::configureMirror(kPlain, kSouth);
  reconfigure();
  setVolume(kNorth, 0.25f);
  setVolume(kSouth, 0.44f);
  pointAt(kPlain);  // targets: plain (no volume), north, south
  // The sizes before the key press serve as marks, so only entries made by this step are counted.
  const auto mark = platform::sim::osdShows().size();
  const auto north = platform::sim::i2cTraceOf(kNorth).size();
  const auto south = platform::sim::i2cTraceOf(kSouth).size();

  EXPECT_TRUE(keyboard().changeVolume(StepDirection::up, StepSize::normal, FeedbackSound::atRelease));
  advance(1.0);
  EXPECT_EQ(lastRecorded(setsOnBus(kNorth, 0x62, north), "the VCP sets on the bus"), 31);  // 0.3125 of 0 ... 100
  EXPECT_EQ(lastRecorded(setsOnBus(kSouth, 0x62, south), "the VCP sets on the bus"), 50);
  // Chiclets scale to 6400 at full volume. North goes 0.25 → 0.3125, which is 2000. South reaches
  // 0.5, which is 3200. The plain source echoes the higher of its two mirrors, 3200.
  EXPECT_EQ(bezels(mark), (std::vector<std::tuple<std::uint32_t, std::int64_t, int>>{
                              {kNorth, platform::OSDImageNumber::volume, 2000},
                              {kSouth, platform::OSDImageNumber::volume, 3200},
                              {kPlain, platform::OSDImageNumber::volume, 3200}}));
  // With atRelease, changeVolume plays nothing itself.
  EXPECT_TRUE(platform::sim::soundsPlayed().empty());  // the caller owes the sound
}

TEST_F(VolumeKeyTest, DisabledBezelStepsSilentlyAndTheLimitStillAnswersTrue) {
  launch();
  pointAt(kNorth);
  setDisplayBool(kNorth, PrefKey::disableVolumeOSD, true);
  setVolume(kNorth, 0.5f);
  auto mark = platform::sim::osdShows().size();
  auto bus = platform::sim::i2cTraceOf(kNorth).size();
  EXPECT_TRUE(keyboard().changeVolume(StepDirection::down, StepSize::normal, FeedbackSound::now));
  advance(1.0);
  // Worked: 0.5 minus a normal step gives 0.4375, which is 43.75 on 0…100 and is written as 44.
  EXPECT_EQ(setsOnBus(kNorth, 0x62, bus), (std::vector<int>{44, 44}));  // twice: the write cycles
  // With the volume bezel disabled for the display, the step shows no bezel.
  EXPECT_TRUE(bezels(mark).empty());
  // FeedbackSound::now plays the sound at once.
  EXPECT_EQ(platform::sim::soundsPlayed().size(), 1u);

  // At the top the volume stays, yet the key is answered and the sound plays.
  setDisplayBool(kNorth, PrefKey::disableVolumeOSD, false);
  setVolume(kNorth, 1.0f);
  mark = platform::sim::osdShows().size();
  bus = platform::sim::i2cTraceOf(kNorth).size();
  EXPECT_TRUE(keyboard().changeVolume(StepDirection::up, StepSize::fine, FeedbackSound::now));
  advance(1.0);
  // At 1.0 a fine step up writes nothing to the bus, yet the full bezel (6400) still shows.
  EXPECT_TRUE(setsOnBus(kNorth, 0x62, bus).empty());
  EXPECT_EQ(
      bezels(mark),
      (std::vector<std::tuple<std::uint32_t, std::int64_t, int>>{{kNorth, platform::OSDImageNumber::volume, 6400}}));
  EXPECT_EQ(platform::sim::soundsPlayed().size(), 2u);

  // No volume on the target: nothing answered, nothing played.
  pointAt(kPlain);
  // The plain display has no volume control, so the key is not answered.
  EXPECT_FALSE(keyboard().changeVolume(StepDirection::up, StepSize::normal, FeedbackSound::now));
  EXPECT_EQ(platform::sim::soundsPlayed().size(), 2u);
}

TEST_F(VolumeKeyTest, HeldVolumeKeyPlaysTheSoundOnceAtRelease) {
  launch();
  pointAt(kSouth);
  // Key code 122 is bound to volumeDown, so the simulated key press below drives a held volume
  // step.
  platform::GlobalShortcuts::setShortcut("volumeDown", platform::Shortcut{122, 0});  // F1
  platform::sim::keyDown(122);
  advance(0.5);
  // While the key is held, no feedback sound has played yet.
  EXPECT_TRUE(platform::sim::soundsPlayed().empty());
  platform::sim::keyUp(122);
  advance(0.1);
  ASSERT_EQ(platform::sim::soundsPlayed().size(), 1u);
  // The volume ends below 1.0, so the hold stepped it down.
  EXPECT_LT(valueOf(kSouth, Control::volume), 1.0f);
}

}  // namespace
}  // namespace orvane_test
