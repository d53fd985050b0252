// The slider commands on the default machine: listing a display's sliders,
// dragging one to a value that reaches the monitor, scrolling one, and a
// picture of the rows.
#include <filesystem>

#include "console_fixture.h"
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
  // One row per slider, each as wide as the status menu that shows it.
  const auto rows = startingWith(step("sliders 2"), "slider ").size();
  const auto shown = step("snapshot " + path + " sliders 2");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].rfind("snapshot " + path + " 251x", 0), 0u) << shown[0];
  EXPECT_GT(rows, 10u);
  EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace orvane_test
