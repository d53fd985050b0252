// The person's long random loop of plugging, unplugging, mirroring, choosing
// the main display and moving displays, with the app reacting to each step:
// the window server never leaves two displays overlapping or one out of reach.
#include <random>

#include "console_fixture.h"
#include "support/arrangement_check.h"

namespace orvane_test {
namespace {

class HotPlugLoop : public FirstPassConsoleTest {};

TEST_F(HotPlugLoop, ThreeHundredSeededRoundsLeaveNoOverlapAndNoDisplayApart) {
  std::mt19937 random(36);
  auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> commands = {"unplug 2", "plug norvik27"};
    if (pick(0, 1) == 0)
      commands.push_back("slide 2 combinedBrightness " + std::to_string(uniform(0, 1)));
    else
      commands.push_back("slide " + std::to_string(pick(1, 5)) + " resolution " + std::to_string(pick(0, 8)));
    commands.push_back("media brightnessUp");
    commands.push_back("scroll " + std::to_string(pick(1, 5)) + (pick(0, 1) ? " resolution " : " combinedBrightness ") +
                       std::to_string(pick(-3, 3)));
    commands.push_back("plug norvik27b");
    commands.push_back(pick(0, 1) ? "mirror 5 2" : "main 3");
    for (const char* c : {"unplug 3", "plug helmar24", "main 1"}) commands.push_back(c);
    if (round % 10 == 9)
      for (const char* c : {"unplug 5", "sleep", "wake", "mirror 2 off", "move 2 right top"}) commands.push_back(c);
    commands.push_back("wait " + std::to_string(uniform(0, 1.5)));
    for (const auto& command : commands) {
      step(command);  // a step the machine refuses (display 5 plugged in already) changes nothing
      ASSERT_EQ(arrangementFault(), "") << "round " << round << ", after \"" << command << "\"";
    }
    // The app may warn about a clash with another app's colour tables: the person dismisses it.
    if (console().alertOpen()) step("answer 1");
  }
  EXPECT_FALSE(console().alertOpen());
}

}  // namespace
}  // namespace orvane_test
