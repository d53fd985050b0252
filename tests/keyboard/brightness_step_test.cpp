// The brightness key on display configurations: which controller each target
// display is stepped through, what reaches the monitors and the gamma tables,
// and the level echoed on a display whose partner was stepped.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

#include "controls/color.h"
#include "controls/combined.h"
#include "keyboard/keyboard_steps_fixture.h"
#include "platform/graphics/display_settings.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

// A control the key must move on display `id`, with the value it must read afterwards, checked
// within 0.01.
struct Stepped {
  std::uint32_t id;
  Control control;
  float after;
};

class BrightnessKeyTest;

// One configuration row: `arrange` sets it up after launch, and the lists are checked after one
// normal step down. Any list may be empty; `echoes` is compared as an ordered vector, so its order
// must follow the order in which bezels were shown.
struct BrightnessCase {
  const char* what;
  std::function<void(BrightnessKeyTest&)> arrange;  // the configuration, and the pointer on the first target
  std::vector<Stepped> stepped;  // one step (a sixteenth) down, within a hundredth: native brightness syncs back
  std::vector<std::pair<std::uint32_t, Control>> untouched;
  std::set<std::uint32_t> brightnessOnBus;            // monitors that got Set VCP 0x10
  std::vector<std::pair<std::uint32_t, int>> echoes;  // bezels on displays not stepped: filled of 64
};

// The fixture runs once per row of kBrightnessCases, and GetParam yields that row.
class BrightnessKeyTest : public KeyboardStepsTest, public ::testing::WithParamInterface<BrightnessCase> {};

TEST_P(BrightnessKeyTest, StepsEachTargetThroughOneControllerAndEchoesOnItsPartners) {
  const BrightnessCase& c = GetParam();
  SCOPED_TRACE(c.what);
  launch();
  c.arrange(*this);
  // Snapshot of each untouched control. A control without a controller or value is kept as nullopt
  // and must still be nullopt after the step.
  std::map<std::pair<std::uint32_t, Control>, std::optional<float>> before;
  for (auto& [id, control] : c.untouched) before[{id, control}] = value(id, control);
  // kTwinB's gamma peak is compared after the step in every row, so no row may change kTwinB's
  // colour tables.
  const float twinPeak = gammaPeak(kTwinB);
  std::map<std::uint32_t, std::size_t> busMark;
  // Trace lengths on the two DDC monitors' buses, so that setsOnBus looks only at writes made
  // after this point.
  for (std::uint32_t id : {kNorth, kSouth}) busMark[id] = platform::sim::i2cTraceOf(id).size();
  const auto bezelMark = platform::sim::osdShows().size();

  // One normal step down on the targets picked by the pointer or the target preference, not
  // limited to the built-in display and not on every display.
  keyboard().changeBrightness(StepDirection::down, StepSize::normal, BuiltInOnly::no, AllDisplays::no);
  // A simulated second lets transitions and the syncing back of native brightness finish before
  // values are read.
  advance(1.0);

  for (auto& s : c.stepped) {
    // Asserts the controller and value exist before valueOf dereferences them.
    ASSERT_TRUE(value(s.id, s.control)) << s.id << " " << orvane::rawValue(s.control);
    EXPECT_NEAR(valueOf(s.id, s.control), s.after, 0.01) << s.id << " " << orvane::rawValue(s.control);
  }
  for (auto& [key, was] : before) EXPECT_EQ(value(key.first, key.second), was) << key.first;
  // Each monitor must have received a 0x10 write exactly when the row lists it, so an empty set
  // means neither monitor was written.
  for (std::uint32_t id : {kNorth, kSouth})
    EXPECT_EQ(!setsOnBus(id, 0x10, busMark[id]).empty(), c.brightnessOnBus.count(id) > 0) << id;
  EXPECT_EQ(gammaPeak(kTwinB), twinPeak);

  std::set<std::uint32_t> steppedIds;
  for (auto& s : c.stepped) steppedIds.insert(s.id);
  std::vector<std::pair<std::uint32_t, int>> echoes;
  // Every bezel must show 6400 total chiclets. Bezels on stepped displays are skipped, and the
  // rest are recorded as filled divided by 100, so 0.9375 of 64 gives 60.
  for (auto& b : bezelsSince(bezelMark)) {
    EXPECT_EQ(b.totalChiclets, 6400);
    if (!steppedIds.count(b.displayID)) echoes.emplace_back(b.displayID, b.filledChiclets / 100);
  }
  EXPECT_EQ(echoes, c.echoes);
}

// North and south start at 1, so one sixteenth down gives 1 − 0.0625 = 0.9375.
const BrightnessCase kBrightnessCases[] = {
    {"combined over colour tables in a mirror set: combined brightness on both",
     [](BrightnessKeyTest& t) {
       // Mirroring takes effect only when reconfigure runs a pass. Pointing at north makes it the
       // first target, and south follows as its mirror.
       orvane::configureMirror(kNorth, kSouth);
       t.reconfigure();
       t.pointAt(kNorth);
     },
     {{kNorth, Control::combinedBrightness, 0.9375f}, {kSouth, Control::combinedBrightness, 0.9375f}},
     {},
     {kNorth, kSouth},
     {}},
    {"combined over an overlay in a mirror set: only its hardware part",
     [](BrightnessKeyTest& t) {
       // With colour manipulation off, north's combined controller works over an overlay, so only
       // its hardware part moves and its software brightness keeps its value.
       t.setDisplayBool(kNorth, PrefKey::disableColorManipulation, true);
       orvane::configureMirror(kNorth, kSouth);
       t.reconfigure();
       t.pointAt(kNorth);
     },
     {{kNorth, Control::hardwareBrightness, 0.9375f}, {kSouth, Control::combinedBrightness, 0.9375f}},
     {{kNorth, Control::softwareBrightness}},
     {kNorth, kSouth},
     {}},
    {"HDR on: the colour tables of the combined controller, the monitor untouched",
     [](BrightnessKeyTest& t) {
       // With HDR on, the step goes to the colour tables: software brightness drops to 0.9375,
       // hardware and combined keep their values, and neither monitor is written.
       platform::setDisplayHDREnabled(kNorth, true);
       t.reconfigure();
       t.pointAt(kNorth);
     },
     {{kNorth, Control::softwareBrightness, 0.9375f}},
     {{kNorth, Control::hardwareBrightness}, {kNorth, Control::combinedBrightness}},
     {},
     {}},
    {"HDR on with forceDDCBrightnessWithHDR: combined brightness",
     [](BrightnessKeyTest& t) {
       platform::setDisplayHDREnabled(kNorth, true);
       // The preference brings combined brightness back for north under HDR, so north alone is
       // written on the bus.
       t.setDisplayBool(kNorth, PrefKey::forceDDCBrightnessWithHDR, true);
       t.reconfigure();
       t.pointAt(kNorth);
     },
     {{kNorth, Control::combinedBrightness, 0.9375f}},
     {},
     {kNorth},
     {}},
    {"a second target under the same prefsId leaves with the first: not seen by the software pass",
     [](BrightnessKeyTest& t) {
       // The app-wide target covers every display, and keyboard control is off on four of them,
       // leaving kTwinA and kTwinB. kTwinB shares kTwinA's prefsId, and its software brightness
       // and gamma must not change.
       t.targetAll();
       for (std::uint32_t id : {kPanel, kNorth, kSouth, kPlain})
         t.setDisplayBool(id, PrefKey::disableKeyboardControl, true);
     },
     {{kTwinA, Control::combinedBrightness, 0.8125f}},
     {{kTwinB, Control::softwareBrightness}},
     {},
     {}},
    {"an overlay on a mirror target is never stepped, nor echoed",
     [](BrightnessKeyTest& t) {
       // South is the source here and kPlain its mirror with an overlay, so only south moves and
       // kPlain gets no echo.
       t.setDisplayBool(kPlain, PrefKey::disableColorManipulation, true);
       orvane::configureMirror(kSouth, kPlain);
       t.reconfigure();
       t.pointAt(kSouth);
     },
     {{kSouth, Control::combinedBrightness, 0.9375f}},
     {{kPlain, Control::softwareBrightness}},
     {kSouth},
     {}},
    {"a mirror source with an overlay shows the level of its stepped mirror target",
     [](BrightnessKeyTest& t) {
       // The roles are swapped: kPlain with its overlay is the source under the pointer and south
       // is its stepped mirror. kPlain's bezel echoes south's 0.9375 as 60 of 64.
       t.setDisplayBool(kPlain, PrefKey::disableColorManipulation, true);
       orvane::configureMirror(kPlain, kSouth);
       t.reconfigure();
       t.pointAt(kPlain);
     },
     {{kSouth, Control::combinedBrightness, 0.9375f}},
     {{kPlain, Control::softwareBrightness}},
     {kSouth},
     {{kPlain, 60}}},
    {"a display streaming to a stepped display shows the highest level of its partners",
     [](BrightnessKeyTest& t) {
       t.setDisplayBool(kPlain, PrefKey::disableColorManipulation, true);
       orvane::configureMirror(kPlain, kSouth);
       t.reconfigure();
       // North is set to 0.5 at once and given a second to settle, so the step takes it to 0.4375.
       t.controller(kNorth, Control::combinedBrightness)
           ->setValue(Control::combinedBrightness, 0.5f, orvane::Controller::Transition::instant);
       t.wait(1.0);
       // The full-screen stream makes north a target beside south. kPlain echoes the higher of
       // south's 60 and north's 28.
       streamWindows(*t.display(kPlain)).fullScreenWindowTargetDisplayID = kNorth;
       t.pointAt(kPlain);
     },
     {{kSouth, Control::combinedBrightness, 0.9375f}, {kNorth, Control::combinedBrightness, 0.4375f}},
     {{kPlain, Control::softwareBrightness}},
     {kSouth},  // at 0.4375 the combined scale dims in software alone
     {{kPlain, 60}}},
};

// Rows are named case0, case1 and so on, because `what` contains spaces, which gtest does not
// accept in parameter names.
INSTANTIATE_TEST_SUITE_P(Configurations, BrightnessKeyTest, ::testing::ValuesIn(kBrightnessCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// An upscaled partner runs past 1: the echo shows its share of its own range,
// as its own bezel does, never more than the 64 chiclets.
TEST_F(KeyboardStepsTest, EchoShowsAnUpscaledPartnersShareOfItsRange) {
  launch();
  // kPlain gets an overlay and mirrors south, and north runs HDR, so north's software brightness
  // goes through its colour tables.
  setDisplayBool(kPlain, PrefKey::disableColorManipulation, true);
  orvane::configureMirror(kPlain, kSouth);
  platform::setDisplayHDREnabled(kNorth, true);
  reconfigure();
  // South starts at 0.5, so its step gives 0.4375, which is 28 of 64.
  controller(kSouth, Control::combinedBrightness)
      ->setValue(Control::combinedBrightness, 0.5f, orvane::Controller::Transition::instant);
  // North's colour tables as upscaling leaves them (this Intel Mac cannot upscale itself).
  auto color = std::dynamic_pointer_cast<orvane::Color>(controller(kNorth, Control::softwareBrightness));
  ASSERT_TRUE(color);
  // The peak override of 1.6, the upscale flag and a refresh let north's colour controller accept
  // a value above 1.
  orvane::prefs().set(display(kNorth)->prefsKey(PrefKey::upscalePeakOverride), platform::Value(1.6));
  color->isHDRUpscale = true;
  color->refresh();
  // If 1.6 is refused, setValue returns false and the test stops here.
  ASSERT_TRUE(color->setValue(Control::softwareBrightness, 1.6f, orvane::Controller::Transition::instant));
  advance(1.0);
  streamWindows(*display(kPlain)).fullScreenWindowTargetDisplayID = kNorth;
  pointAt(kPlain);  // targets: plain, south (its mirror), north (its stream)
  const auto mark = platform::sim::osdShows().size();
  keyboard().changeBrightness(StepDirection::down, StepSize::normal, BuiltInOnly::no, AllDisplays::no);
  // A sixteenth of the 0…1.6 range is 0.1, so 1.6 steps to 1.5; as a share of the range that is
  // 0.9375, which is 60 of 64.
  EXPECT_NEAR(valueOf(kNorth, Control::softwareBrightness), 1.5f, 1e-4);
  std::map<std::uint32_t, int> shown;
  // When a display shows several bezels, the last one overwrites the earlier ones in the map.
  for (auto& b : bezelsSince(mark)) shown[b.displayID] = b.filledChiclets / 100;
  // South at 0.4375 is 28 of 64; north at 1.5 of 0 ... 1.6 is 60; plain echoes the higher.
  EXPECT_EQ(shown, (std::map<std::uint32_t, int>{{kNorth, 60}, {kSouth, 28}, {kPlain, 60}}));
}

}  // namespace
}  // namespace orvane_test
