// The slider commands on the default machine: listing a display's sliders,
// dragging one to a value that reaches the monitor, scrolling one, and a
// picture of the rows.
#include <filesystem>

#include "app/display_registry.h"
#include "base/prefs.h"
#include "console/console_text.h"
#include "console_fixture.h"
#include "display/display.h"
#include "platform/sim/graphics.h"
#include "platform/sim/monitor.h"

namespace orvane_test {
namespace {

class SliderCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 2").empty());
  }
  std::string line(const std::string& control) {
    auto lines = startingWith(step("sliders 2"), "slider " + control + " ");
    return lines.empty() ? "" : lines[0];
  }
};

TEST_F(SliderCommands, SlidingTheContrastReachesTheMonitor) {
  EXPECT_EQ(line("hardwareContrast"), "slider hardwareContrast value=0.75 left=\"75%\" right=\"\" enabled");
  EXPECT_EQ(line("resolution"), "slider resolution value=2 left=\"1920x1080\" right=\"\" enabled");
  EXPECT_EQ(step("slide 2 hardwareContrast 0.4"),
            std::vector<std::string>{"slider hardwareContrast value=0.4 left=\"\" right=\"40%\" enabled"});
  step("wait 1");
  EXPECT_EQ(platform::sim::monitorValue(2, 0x12), 40);
  // The last Set VCP on the monitor's bus is contrast (0x12) at 40.
  auto bus = step("bus 2 1");
  ASSERT_EQ(bus.size(), 1u);
  EXPECT_NE(bus[0].find("set 0x12 = 40"), std::string::npos) << bus[0];
  EXPECT_TRUE(contains(step("monitor 2"), "vcp 0x12 current=40 max=100"));
  EXPECT_EQ(line("hardwareContrast"), "slider hardwareContrast value=0.4 left=\"\" right=\"40%\" enabled");
}

TEST_F(SliderCommands, ScrollingAndSwitchingTheResolution) {
  EXPECT_EQ(step("scroll 2 hardwareBrightness -10"),
            std::vector<std::string>{"slider hardwareBrightness value=0.9 left=\"90%\" right=\"\" enabled"});
  step("slide 2 resolution 4");
  step("wait 2");
  EXPECT_TRUE(contains(startingWith(step("modes 2"), "mode 5 "),
                       "mode 5 3840x2160 lodpi \"60Hz\" 8bpc \"3840x2160 LoDPI, 60Hz, 8 bpc, Native\" current native"));
  EXPECT_EQ(step("slide 2 nothing 1"),
            std::vector<std::string>{"error: display 2 has no slider \"nothing\" (see sliders)"});
  EXPECT_EQ(step("slide 2 hardwareContrast x"), std::vector<std::string>{"error: \"x\" is not a number"});
  EXPECT_EQ(step("sliders 9"), std::vector<std::string>{"error: no display 9"});
}

TEST_F(SliderCommands, APictureOfTheRows) {
  const auto path = (home_.path() / "sliders.png").string();
  // One row per slider, each as wide as the row's container.
  const auto rows = startingWith(step("sliders 2"), "slider ").size();
  const auto shown = step("snapshot " + path + " sliders 2");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("snapshot " + path + " 249x", 0), 0u) << shown[0];
  EXPECT_GT(rows, 10u);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// The built-in panel of the default machine: native brightness under the
// combined scale, where 0.2 .. 1.0 moves the panel from 0.01 to 1.0.
class CombinedBrightnessSlides : public SliderCommands {
 protected:
  double panel() const { return platform::sim::displayState(1)->brightness; }
  double stored() {
    auto lines = step("defaults combinedBrightness-");
    EXPECT_EQ(lines.size(), 1u);
    return lines.empty() ? -1 : std::stod(lines[0].substr(lines[0].find(" = ") + 3));
  }
  void setSmoothing(bool on) {
    const auto key = orvane::displayWithID(1)->prefsKey(orvane::PrefKey::disableVideoControlSmoothing);
    ASSERT_TRUE(step("defaults write " + key + " -bool " + (on ? "false" : "true")).empty());
  }
};

TEST_F(CombinedBrightnessSlides, SmoothedSlidesSettleOnTheValueSetAsUnsmoothedOnesDo) {
  struct Case {
    double value, panel;
  };
  // The panel's share: 0.01 below 0.2, then 0.01 + (v - 0.2) / 0.8 * 0.99.
  const Case cases[] = {{0.05, 0.01}, {0.3, 0.13375}, {0.5, 0.38125}, {0.9, 0.87625}};
  for (bool smoothing : {true, false}) {
    setSmoothing(smoothing);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "smoothing " << smoothing << ", slide to " << c.value);
      step("slide 1 combinedBrightness " + std::to_string(c.value));
      step("wait 3");
      EXPECT_NEAR(stored(), c.value, 1e-6);
      EXPECT_NEAR(panel(), c.panel, 1e-5);
      EXPECT_TRUE(startingWith(step("sliders 1"), "slider combinedBrightness ")[0].starts_with(
          "slider combinedBrightness value=" + orvane::console::plainNumber(c.value) + " "));
    }
  }
}

TEST_F(CombinedBrightnessSlides, TheScreensaverGivesThePanelBackExactlyAsItWas) {
  const auto key = orvane::displayWithID(1)->prefsKey(orvane::PrefKey::isDimBrightnessOnScreenSaver);
  ASSERT_TRUE(step("defaults write " + key + " -bool true").empty());
  const double before = panel();
  const double combinedBefore = stored();
  ASSERT_NEAR(before, 0.75, 1e-6);
  // A screensaver that stops while the dimming still moves, and one that stops long after.
  for (const char* running : {"0.05", "0.2", "3"}) {
    SCOPED_TRACE(testing::Message() << "screensaver for " << running << " s");
    step("screensaver start");
    step(std::string("wait ") + running);
    if (std::string(running) == "3") {
      // Dimmed to 0.5 on the combined scale: the panel at 0.01 + 0.3 / 0.8 * 0.99.
      EXPECT_NEAR(panel(), 0.38125, 1e-5);
      EXPECT_NEAR(stored(), 0.5, 1e-6);
    }
    step("screensaver stop");
    step("wait 3");
    EXPECT_NEAR(panel(), before, 1e-6);
    EXPECT_NEAR(stored(), combinedBefore, 1e-6);
  }
}

}  // namespace
}  // namespace orvane_test
