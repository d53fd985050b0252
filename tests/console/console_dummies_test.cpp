// A virtual display kept in the settings, as a person sees it on the default
// machine: connected at launch (or not, in safe mode) and listed.
#include "console_fixture.h"

namespace orvane_test {
namespace {

using Dummies = ConsoleTest;

// Serial 42, a 16:9 dummy that was connected in an earlier run.
const std::string kKeptDummy =
    "@launch defaults write dummySerialList -array -int 42\n"
    "@launch defaults write aspectWidth@1:Quillet.Dummy:42- -int 16\n"
    "@launch defaults write aspectHeight@1:Quillet.Dummy:42- -int 9\n"
    "@launch defaults write isConnected@1:Quillet.Dummy:42- -bool true\n"
    "@launch defaults write wasEverConnected@1:Quillet.Dummy:42- -bool true\n";

TEST_F(Dummies, AKeptDummyConnectsAtLaunchAndThePassListsItsDisplay) {
  EXPECT_EQ(runScript(kKeptDummy + "dummies\nwait 2\ndisplays\n"), 0);
  const auto lines = output();
  const auto dummy = startingWith(lines, "dummy ");
  ASSERT_EQ(dummy.size(), 1u);
  EXPECT_TRUE(dummy[0].starts_with("dummy 1 \"Dummy 16:9\" serial=42 connected aspect=16:9 step=2 portrait=no display="))
      << dummy[0];
  EXPECT_TRUE(dummy[0].ends_with(" uuid=UNKNOWN")) << dummy[0];
  const auto virtuals = startingWith(lines, "display 16384 \"virtual Dummy 16:9\" external online");
  EXPECT_EQ(virtuals.size(), 1u);
}

TEST_F(Dummies, ALockTakesTheDisplayAwayForAWhileAndTheUnlockBringsItBack) {
  EXPECT_EQ(runScript(kKeptDummy + "@launch defaults write reconnectAfterLock -bool true\n"
                                   "wait 2\nlock\ndummies\nunlock\ndummies\n"),
            0);
  const auto lines = output();
  const auto dummy = startingWith(lines, "dummy ");
  ASSERT_EQ(dummy.size(), 2u);
  EXPECT_TRUE(dummy[0].starts_with("dummy 1 \"Dummy 16:9\" serial=42 temporarily-disconnected ")) << dummy[0];
  EXPECT_TRUE(dummy[0].find(" display=- ") != std::string::npos) << dummy[0];
  EXPECT_TRUE(dummy[1].starts_with("dummy 1 \"Dummy 16:9\" serial=42 connected ")) << dummy[1];
}

TEST_F(Dummies, InSafeModeTheKeptDummyStaysDisconnected) {
  EXPECT_EQ(runScript(kKeptDummy + "@launch shift on\nanswer 1\ndummies\ndefaults isConnected\n"), 0);
  const auto lines = output();
  EXPECT_EQ(startingWith(lines, "dummy "),
            (std::vector<std::string>{
                "dummy 1 \"Dummy 16:9\" serial=42 disconnected aspect=16:9 step=2 portrait=no display=- uuid=-"}));
  EXPECT_TRUE(contains(lines, "isConnected@1:Quillet.Dummy:42- = 0"));
}

}  // namespace
}  // namespace orvane_test
