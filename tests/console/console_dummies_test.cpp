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
  EXPECT_EQ(runScript(kKeptDummy + "dummies\nvirtuals\nwait 2\ndevices\n"), 0);
  const auto lines = output();
  const auto dummy = startingWith(lines, "dummy ");
  ASSERT_EQ(dummy.size(), 1u);
  EXPECT_TRUE(dummy[0].starts_with("dummy 1 \"Dummy 16:9\" serial=42 connected aspect=16:9 step=2 portrait=no display="))
      << dummy[0];
  const auto virtuals = startingWith(lines, "virtual ");
  ASSERT_EQ(virtuals.size(), 1u);
  for (const char* fact : {" \"Dummy 16:9\" vendor=0xF0F0 product=0x0F08 serial=42 ", " modes=217 first=1280x720@60 ",
                           " last=8192x4608@60 "})
    EXPECT_NE(virtuals[0].find(fact), std::string::npos) << fact << " in " << virtuals[0];
  // The dummy's display and its UUID are those the window server has.
  const std::string id = virtuals[0].substr(8, virtuals[0].find(' ', 8) - 8);
  const std::string uuid = virtuals[0].substr(virtuals[0].rfind(" uuid=") + 6);
  EXPECT_TRUE(dummy[0].ends_with(" display=" + id + " uuid=" + uuid)) << dummy[0];
  EXPECT_EQ(startingWith(lines, "device ").size(), 6u) << "the dummy, the four displays and the dummy's display";
  EXPECT_FALSE(startingWith(lines, "device 6 Display \"Dummy 16:9\" id=" + id + " ").empty());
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

// A person creates a dummy from the menu's first preset, connects it, finds
// it right of the other displays, and discards it again.
TEST_F(Dummies, ADummyFromAPresetIsConnectedPlacedAndDiscardedWithItsSettings) {
  EXPECT_EQ(runScript("wait 2\naction createDummy: 10\nanswer 1\nwait 2\ndisplays\ndummies\n"
                      "defaults dummySerialList\naction discardDummy: 5\nanswer 2\nwait 2\nvirtuals\ndummies\n"
                      "defaults\n",
                      true),
            0);
  const auto lines = output();
  const auto alerts = startingWith(lines, "alert ");
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_TRUE(alerts[0].starts_with("alert \"Dummy 16:9 was created!\" ")) << alerts[0];
  EXPECT_TRUE(alerts[1].starts_with("alert \"Do you want to discard the dummy?\" ")) << alerts[1];

  const auto dummies = startingWith(lines, "dummy ");
  ASSERT_EQ(dummies.size(), 1u) << "listed once, before the discard";
  EXPECT_TRUE(dummies[0].starts_with("dummy 5 \"Dummy 16:9\" serial=")) << dummies[0];
  EXPECT_NE(dummies[0].find(" connected aspect=16:9 step=2 "), std::string::npos) << dummies[0];
  const std::string serial = dummies[0].substr(dummies[0].find("serial=") + 7,
                                               dummies[0].find(' ', dummies[0].find("serial=")) -
                                                   dummies[0].find("serial=") - 7);
  EXPECT_TRUE(contains(lines, "dummySerialList = (" + serial + ")"));

  // The new display right of the rightmost one (norvik27 ends at 3456; the
  // window server closes the app's one-point gap), the others where they were.
  const auto displays = startingWith(lines, "display ");
  ASSERT_EQ(displays.size(), 5u);
  for (const char* place : {"bounds=0,0,1536,960 ", "bounds=1536,0,1920,1080 ", "bounds=-1920,0,1920,1200 ",
                            "bounds=0,-1080,1920,1080 "})
    EXPECT_EQ(std::count_if(displays.begin(), displays.end(),
                            [&](const std::string& d) { return d.find(place) != std::string::npos; }),
              1)
        << place;
  EXPECT_NE(displays[4].find("\"virtual Dummy 16:9\" external online bounds=3456,0,"), std::string::npos)
      << displays[4];

  // After the discard: no live virtual display, and no key of that serial in the settings.
  const auto live = std::find(lines.begin(), lines.end(), "live 0");
  ASSERT_NE(live, lines.end());
  EXPECT_NE(std::find(live, lines.end(), "dummySerialList = ()"), lines.end());
  for (auto line = live; line != lines.end(); ++line)
    EXPECT_EQ(line->find("@1:Quillet.Dummy:" + serial + "-"), std::string::npos) << *line;
}

}  // namespace
}  // namespace orvane_test
