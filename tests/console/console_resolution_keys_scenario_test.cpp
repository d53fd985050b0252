// A recorded resolution shortcut pressed on the console: one debounced mode
// switch, seen in the window server's transactions and in displays.
#include "console_fixture.h"

namespace orvane_test {
namespace {

class ResolutionKeys : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(ResolutionKeys, ThreePressesOnTheMonitorSwitchItsModeOnce) {
  step("shortcut resolutionUp control+F1");
  step("mouse 2000 300");  // on the 27" monitor, 1920x1080 HiDPI
  for (int press = 0; press < 3; ++press) step("key F1 control");
  EXPECT_EQ(step("transactions"), std::vector<std::string>{"no transactions"});
  step("wait 1.1");
  EXPECT_EQ(step("transactions"), std::vector<std::string>{"transaction 1: mode 2 #5; complete permanently"});
  auto norvik = firstRecorded(startingWith(step("displays"), "display 2 "), "the lines of display 2");
  EXPECT_NE(norvik.find(" mode=3840x2160@60 "), std::string::npos) << norvik;
}

}  // namespace
}  // namespace orvane_test
