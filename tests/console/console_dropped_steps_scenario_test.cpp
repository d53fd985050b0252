// The steps the app itself drops, on the default machine: in safe mode, while
// the Mac sleeps and while its displays' pass is pending, every command that
// steps the 27" monitor (a media key, a recorded shortcut pressed or held, a
// slide, a scroll) names the display and the app's reason, and the monitor
// keeps its values; a shortcut pressed straight after an arrangement change
// meets the pass that change asked for, and says it was dropped. After the
// wake the displays show what their sliders and the settings hold: a change
// made while asleep is taken back, and a ramp the sleep stopped goes on.
#include <gtest/gtest.h>

#include "console/console_fixture.h"
#include "platform/sim/monitor.h"

namespace orvane_test {
namespace {

namespace sim = platform::sim;

constexpr std::uint32_t kNorvik = 2;
const std::string kNorvikName = "display 2 \"Norvik 27Q\"";
const std::string kUntilConfigured =
    "until its displays are configured again, 1.0 s after they changed (`wait 1.1` first)";

// How the app comes to drop the steps, and the reasons its answers give.
struct Mode {
  std::string name;
  std::vector<std::string> setUp;
  std::string writesHeld;  // why none of a step's writes leave the app
  std::string keysHeld;    // when the app takes no key (empty: it takes them)
  std::string noTap;       // why the system keeps a media key (empty: the app's tap takes it)
};

const std::vector<Mode>& modes() {
  static const std::vector<Mode> all = {
      {"safe mode", {"@launch shift on", "answer 1", "shift off", "wait 1.1"},
       "the app is in safe mode (Shift was held at launch) and sends its monitors nothing", "", ""},
      {"asleep", {"wait 1.1", "sleep"}, "the app sends its monitors nothing while the Mac sleeps",
       "while the Mac sleeps", "the app has no media-key tap while the Mac sleeps (its pass after waking makes one)"},
      // The 27"'s own resolution changed a moment ago: the app waits for the pass it asked for.
      {"pass pending", {"wait 1.1", "slide 2 resolution 1"}, "the app sends its monitors nothing " + kUntilConfigured,
       kUntilConfigured, "the app has no media-key tap " + kUntilConfigured},
  };
  return all;
}

// The line that names the 27" for a step none of whose writes left the app:
// asleep the app changes no display at all; else its software half may have
// dimmed the picture, and the monitor is what did not move.
std::string heldLine(const Mode& mode, const std::string& step, const std::string& shown) {
  return kNorvikName + " takes none of the " + step + "'s writes: " + mode.writesHeld + ", so its " + shown +
         " moved while " + (mode.name == "asleep" ? "the display" : "its monitor") + " did not";
}

// A key the app drops: a shortcut the keyboard takes no step of, a media key
// the system keeps because the app holds no tap.
std::string droppedKeyLine(const Mode& mode, bool media) {
  const std::string aim = "the display under the pointer, " + kNorvikName;
  if (media)
    return "no display takes brightnessDown: the system keeps the key: " + mode.noTap + ", so the app does not step " +
           aim;
  return "the app drops the shortcut brightnessDown for " + aim + ": it takes no step of a shortcut " + mode.keysHeld;
}

class DroppedSteps : public ConsoleTest {};

// Each command in each mode: its answer ends with the line naming the 27"
// and why, and none of it reached the monitor.
TEST_F(DroppedSteps, EveryStepTheAppDropsNamesTheDisplayAndWhy) {
  int home = 0;
  for (const auto& mode : modes()) {
    SCOPED_TRACE(mode.name);
    boot(defaultMachine(), /*echoLog=*/false, "home" + std::to_string(++home));
    for (const auto& line : mode.setUp) step(line);
    step("mouse 2496 540");
    step("shortcut brightnessDown control+F1");
    const bool keysTaken = mode.keysHeld.empty();
    struct Case {
      std::string command;
      std::string last;
    };
    // The held keys come last: the pass is due 1.0 s after the resolution changed.
    const std::vector<Case> cases = {
        {"media brightnessDown", keysTaken ? heldLine(mode, "key", "bezel and slider") : droppedKeyLine(mode, true)},
        {"key F1 control", keysTaken ? heldLine(mode, "key", "bezel and slider") : droppedKeyLine(mode, false)},
        {"slide 2 hardwareContrast 0.3", heldLine(mode, "slide", "slider")},
        {"scroll 2 hardwareContrast -3", heldLine(mode, "scroll", "slider")},
        {"hold F1 0.3 control", keysTaken ? heldLine(mode, "key", "bezel and slider") : droppedKeyLine(mode, false)},
        {"hold brightnessDown 0.3",
         keysTaken ? heldLine(mode, "key", "bezel and slider") : droppedKeyLine(mode, true)},
    };
    for (const auto& c : cases) {
      const auto lines = step(c.command);
      ASSERT_FALSE(lines.empty()) << c.command;
      EXPECT_EQ(lines.back(), c.last) << c.command << ": " << ::testing::PrintToString(lines);
    }
    // The holds let the writes of the steps before them go out, had there been any.
    EXPECT_EQ(sim::monitorValue(kNorvik, 0x10), 70);
    EXPECT_EQ(sim::monitorValue(kNorvik, 0x12), 50);
  }
}

// While the Mac sleeps the app changes no display, so a brightness slide or
// scroll that moved a slider names its display though none of the monitor's
// values changed: the 27" (a combined slider writes its monitor only once it
// eases there) and the TV (no monitor, its dimming is the app's own). A
// slide to where the slider stands moves nothing and names nothing; the
// monitor keeps its value.
TEST_F(DroppedSteps, ABrightnessSlideWhileTheMacSleepsNamesTheDisplay) {
  boot(defaultMachine(), /*echoLog=*/false);
  step("wait 1.1");
  const auto brightness = sim::monitorValue(kNorvik, 0x10);
  step("sleep");
  const std::string asleep = "the app changes no display while the Mac sleeps, so its slider moved while the display "
                             "did not";
  EXPECT_EQ(step("slide 2 combinedBrightness 0.5"),
            (std::vector<std::string>{"slider combinedBrightness value=0.5 left=\"50% Min HW\" right=\"\" enabled",
                                      kNorvikName + " takes none of the slide's writes: " + asleep}));
  EXPECT_EQ(step("slide 2 combinedBrightness 0.5").size(), 1u);
  EXPECT_EQ(step("scroll 4 combinedBrightness -5").back(),
            "display 4 \"Tevra TV\" takes none of the scroll's writes: " + asleep);
  step("wait 1");
  EXPECT_EQ(sim::monitorValue(kNorvik, 0x10), brightness);
}

// What a slide or a scroll changed while the Mac slept never reached the
// displays; after the wake every slider shows what its display shows again,
// and the settings hold what they held before the sleep: the laptop's
// combined brightness (whose slider once stayed where it was slid), the 27"'s,
// a colour-table control and a monitor's own contrast and volume.
TEST_F(DroppedSteps, AfterTheWakeEverySliderShowsWhatItsDisplayShows) {
  boot(defaultMachine(), /*echoLog=*/false);
  step("wait 1.1");
  const auto seen = [this] {
    auto lines = step("sliders 1");
    for (auto& line : step("sliders 2")) lines.push_back(line);
    for (auto& line : step("defaults")) lines.push_back(line);
    for (auto& line : step("displays")) lines.push_back(line);
    return lines;
  };
  const auto before = seen();
  step("sleep");
  for (const char* slide : {"slide 1 combinedBrightness 0.5", "slide 2 combinedBrightness 0.5", "slide 1 contrast 0.3",
                            "slide 2 hardwareContrast 0.3", "scroll 2 volume -20"})
    EXPECT_EQ(step(slide).size(), 2u) << slide;  // the slider's line, and that the display took none of it
  step("wake");
  step("wait 3");
  EXPECT_EQ(seen(), before);
  EXPECT_EQ(sim::monitorValue(kNorvik, 0x12), 50);
}

// A slide the sleep cut short goes on to its value after the wake, and ends
// where one that settled before the sleep does: the laptop's panel (its
// combined brightness, and its own hardware slider) and the 27"'s monitor
// (its DDC brightness, code 0x10) with its slider and its stored value, whether the Mac slept at once or a
// moment after, for a while or not, and when a slide made while it slept is
// taken back.
TEST_F(DroppedSteps, ASlideTheSleepCutShortGoesOnToItsValueAfterTheWake) {
  struct Slide {
    std::string display;
    std::string control;
    std::string value;
    std::string whileAsleep;  // a slide of the same control made while the Mac sleeps
    // What the display (or its monitor), the slider and the store show once
    // the slide settled: a line starting so holds the text.
    std::vector<std::pair<std::string, std::string>> settled;
  };
  const std::vector<Slide> slides = {
      {"1", "combinedBrightness", "0.6", "0.3",
       {{"display 1 ", " brightness=0.505 "},
        {"slider combinedBrightness ", " value=0.6 "},
        {"combinedBrightness-Quillet.Combined@1:", " = 0.6000000238418579"}}},
      // The laptop's own hardware slider: its native brightness seeks on its own.
      {"1", "hardwareBrightness", "0.3", "0.8",
       {{"display 1 ", " brightness=0.300 "},
        {"slider hardwareBrightness ", " value=0.3 "},
        {"hardwareBrightness-Quillet.Apple@1:", " = 0.30000001192092896"}}},
      {"2", "hardwareBrightness", "0.2", "0.9",
       {{"vcp 0x10 ", " current=20 "},
        {"slider hardwareBrightness ", " value=0.2 "},
        {"hardwareBrightness-Quillet.DDC@1:", " = 0.20000000298023224"}}},
  };
  struct Timing {
    std::string name;
    std::vector<std::string> untilWake;  // between the slide and the wake
  };
  const std::vector<Timing> timings = {
      {"asleep at once, awake at once", {"sleep"}},
      {"asleep part way, awake at once", {"wait 0.1", "sleep"}},
      {"asleep at once for a while", {"sleep", "wait 2"}},
      {"a slide while asleep", {"sleep", "slide*"}},
  };
  int home = 0;
  for (const auto& slide : slides) {
    SCOPED_TRACE("display " + slide.display);
    const std::string slideLine = "slide " + slide.display + " " + slide.control + " ";
    // The 27"'s brightness, the display's line, its sliders and the whole store.
    const auto seen = [&] {
      std::vector<std::string> lines = {"vcp 0x10 current=" +
                                        std::to_string(sim::monitorValue(kNorvik, 0x10).value_or(0)) + " "};
      for (auto& line : startingWith(step("displays"), "display " + slide.display + " ")) lines.push_back(line);
      for (auto& line : step("sliders " + slide.display)) lines.push_back(line);
      for (auto& line : step("defaults")) lines.push_back(line);
      return lines;
    };
    const auto run = [&](const std::vector<std::string>& untilWake) {
      boot(defaultMachine(), /*echoLog=*/false, "home" + std::to_string(++home));
      step("wait 1.1");
      step(slideLine + slide.value);
      for (const auto& line : untilWake) step(line == "slide*" ? slideLine + slide.whileAsleep : line);
      step("wake");
      step("wait 3");
      return seen();
    };
    const auto settled = run({"wait 2", "sleep"});
    for (const auto& [start, text] : slide.settled) {
      const auto lines = startingWith(settled, start);
      EXPECT_TRUE(lines.size() == 1 && lines[0].find(text) != std::string::npos)
          << start << "..." << text << " in " << ::testing::PrintToString(settled);
    }
    for (const auto& timing : timings) {
      SCOPED_TRACE(timing.name);
      EXPECT_EQ(run(timing.untilWake), settled);
    }
  }
}

// A shortcut pressed straight after a change of the arrangement meets the
// pass the change asked for: a rotation (a one-shot shortcut) and a
// brightness step are dropped alike, and say so; the 27" keeps its
// rotation.
TEST_F(DroppedSteps, AShortcutPressedStraightAfterAnArrangementChangeSaysItWasDropped) {
  boot(defaultMachine(), /*echoLog=*/false);
  step("wait 1.1");
  step("shortcut rotate90 control+F9");
  step("shortcut brightnessDown control+F1");
  const std::string underPointer = "the display under the pointer, " + kNorvikName;
  struct Case {
    std::string change;
    std::string brightnessAim;  // a brightness step also aims at the displays that mirror the 27"
  };
  const std::vector<Case> cases = {
      {"move 4 below left", underPointer},
      {"unplug 4", underPointer},
      {"mirror 3 2",
       "the display under the pointer with its mirrors and stream, displays 2 \"Norvik 27Q\" and 3 \"Helmar S24\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    step("wait 1.1");
    step("mouse 2496 540");
    step(c.change);
    EXPECT_EQ(step("key F9 control").back(), "the app drops the shortcut rotate90 for " + underPointer +
                                                 ": it takes no display shortcut " + kUntilConfigured);
    EXPECT_EQ(step("key F1 control").back(), "the app drops the shortcut brightnessDown for " + c.brightnessAim +
                                                 ": it takes no step of a shortcut " + kUntilConfigured);
    EXPECT_EQ(systemDisplay(kNorvik).rotation, 0);
  }
}

}  // namespace
}  // namespace orvane_test
