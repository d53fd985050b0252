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

// A dummy made for the television follows it: streamed full screen onto it,
// disconnected when it is unplugged and back with its stream when it returns.
TEST_F(Dummies, ADummyForTheTelevisionIsStreamedOntoItAndFollowsItsPlug) {
  EXPECT_EQ(runScript("wait 2\naction createDummyForDisplay: 4\nanswer 1\naction isActivateFullScreenStream: 5\n"
                      "wait 3\ndummies\nwindows\nstreams\nmouse\ndisplays\n"
                      "unplug 4\nwait 2\ndummies\nwindows\nvirtuals\n"
                      "plug tevra\nwait 4\ndummies\nwindows\nstreams\n",
                      true),
            0);
  const auto lines = output();
  const auto dummies = startingWith(lines, "dummy 5 ");
  ASSERT_EQ(dummies.size(), 3u);
  EXPECT_TRUE(dummies[0].starts_with("dummy 5 \"Dummy for Tevra TV\" serial=")) << dummies[0];
  EXPECT_NE(dummies[0].find(" connected aspect=16:9 "), std::string::npos) << dummies[0];
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "  association mode=single isDisableEnforceAssociatedConnect=no isEnforceAssociatedMirror=no "
                       "isActivateFullScreenStream=yes isFollowAssociatedOrientation=no"),
            3);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "  associated @1:Quillet.Display:5A0C1E7D-3B9F-4D62-A8C4-70F2D9E31004- \"Tevra TV\""),
            3);
  const std::string id = dummies[0].substr(dummies[0].find(" display=") + 9,
                                           dummies[0].find(' ', dummies[0].find(" display=") + 1) -
                                               dummies[0].find(" display=") - 9);

  // The stream window at the shielding level over the television's screen
  // (its bounds, above the panel), one running capture of the dummy's
  // display, the cursor on it, the television in its default mode.
  const auto windows = startingWith(lines, "window ");
  const auto stream = std::find_if(windows.begin(), windows.end(), [](const std::string& w) {
    return w.find(" \"Dummy for Tevra TV\" kind=window level=2147483630 frame=0,-1080,1920,1080 ") != std::string::npos;
  });
  EXPECT_NE(stream, windows.end());
  EXPECT_TRUE(contains(lines, "running on display " + id + ": 1"));
  EXPECT_TRUE(contains(lines, "cursor moved to (20, 20) of display " + id + ": mouse 3476 20"));
  EXPECT_FALSE(startingWith(lines, "display 4 \"tevra\" television online bounds=0,-1080,1920,1080 mode=1920x1080@60 ")
                   .empty());

  // Unplugged: disconnected, the window closed, no virtual display left.
  EXPECT_NE(dummies[1].find(" disconnected "), std::string::npos) << dummies[1];
  EXPECT_TRUE(logHas(lines, "log: Disconnecting associated dummy Dummy for Tevra TV for lack of associated displays"));
  EXPECT_TRUE(contains(lines, "live 0"));
  EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                          [](const std::string& w) { return w.find(" \"Dummy for Tevra TV\" ") != std::string::npos; }),
            2)
      << "before the unplug and after the plug";

  // Plugged back: connected again with a new display and its stream.
  EXPECT_NE(dummies[2].find(" connected "), std::string::npos) << dummies[2];
  EXPECT_TRUE(logHas(lines, "log: Connecting associated dummy Dummy for Tevra TV because of a connected associated display"));
  const std::string again = dummies[2].substr(dummies[2].find(" display=") + 9,
                                              dummies[2].find(' ', dummies[2].find(" display=") + 1) -
                                                  dummies[2].find(" display=") - 9);
  EXPECT_TRUE(contains(lines, "running on display " + again + ": 1"));
}

// A name typed in a terminal that is not set to UTF-8 (Latin-1 "\xE9t\xE9")
// and a setting written there are taken in as Unicode, so the next launch
// reads every setting back: the dummy's name reads "\uFFFDt\uFFFD". Text
// with a NUL is refused where it is typed, and the alert stays open.
TEST_F(Dummies, ANameInAnotherEncodingSurvivesTheNextLaunchWithEverySetting) {
  const std::string r = "\xEF\xBF\xBD";
  ASSERT_EQ(runScript(kKeptDummy +
                          "wait 1.1\n"
                          "defaults write ddcRestoreMode -int 1\n"
                          "defaults write k -string \"Caf\xE9 TV\"\n"
                          "press \"Dummy 16:9\" > moreOptionsClicked:\n"
                          "click Dummy 16:9 > Manage Dummy > Rename Dummy\n"
                          "answer 1 \"\xE9t\xE9\"\n"
                          "wait 3\n"
                          "quit\n",
                      /*stopOnError=*/true),
            0);
  // The answer echoes the name the field received.
  EXPECT_TRUE(contains(output(), "answered \"OK\" with \"" + r + "t" + r + "\": alert \"Rename Dummy\" closed"));
  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_EQ(step("defaults ddcRestoreMode"), std::vector<std::string>{"ddcRestoreMode = 1"});
  EXPECT_EQ(step("defaults k"), std::vector<std::string>{"k = Caf" + r + " TV"});
  const auto dummies = step("dummies");
  ASSERT_FALSE(dummies.empty());
  EXPECT_TRUE(dummies[0].starts_with("dummy 1 \"" + r + "t" + r + "\" serial=42 ")) << dummies[0];

  EXPECT_EQ(step(std::string("defaults write k -string \"a\0b\"", 30)),
            (std::vector<std::string>{"error: an argument with a NUL character cannot be passed",
                                      "usage: defaults [PREFIX] | write KEY -int|-float|-bool|-string VALUE | write KEY "
                                      "-array [TYPE VALUE]... | delete KEY"}));
}

}  // namespace
}  // namespace orvane_test
