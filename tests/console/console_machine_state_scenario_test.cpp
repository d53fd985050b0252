// The simulated Mac as a person finds it run after run on the same home: it
// keeps its arrangement and its monitors keep their values; and its displays
// always share an edge, so the pointer crosses between them.
#include "console_fixture.h"
#include "platform/core/detail/plist_io.h"
#include "platform/sim/machine.h"
#include "platform/system/launch_at_login.h"
#include "support/arrangement_check.h"
#include "support/results.h"

namespace orvane_test {
namespace {

using MachineStateConsole = ConsoleTest;
using platform::Array;
using platform::Dictionary;
using platform::Value;

// The lines of `lines` from `from` on.
std::vector<std::string> since(const std::vector<std::string>& lines, std::size_t from) {
  return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size())), lines.end()};
}

// The lines `displays` prints (the arrangement commands' answers start with "display" too).
std::vector<std::string> displayLines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : startingWith(lines, "display "))
    if (line.find(" bounds=") != std::string::npos) out.push_back(line);
  return out;
}

TEST_F(MachineStateConsole, ASecondRunOnTheSameHomeFindsTheArrangementTheMainDisplayAndTheMonitorsValues) {
  EXPECT_EQ(runScript("wait 1.1\nmain 3\nmove 2 left centre\nslide 3 volume 0.5\nwait 1\ndisplays\nmonitor 3\nquit\n",
                      true),
            0);
  const auto first = output();
  const auto displays = displayLines(first);
  ASSERT_EQ(displays.size(), 4u);
  EXPECT_NE(displays[2].find(" main=yes"), std::string::npos) << displays[2];
  ASSERT_TRUE(contains(first, "vcp 0x62 current=50 max=100"));

  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_EQ(runScript("wait 1.1\ninfo\ndisplays\nmonitor 3\n", true), 0);
  const auto second = since(output(), first.size());
  EXPECT_EQ(displayLines(second), displays);
  EXPECT_TRUE(contains(second, "vcp 0x62 current=50 max=100"));
  EXPECT_EQ(startingWith(second, "restored "),
            (std::vector<std::string>{"restored displays 3 1 2 4: origins, main display, modes, mirroring, rotation, "
                                      "underscan, HDR",
                                      "restored monitors 2 3: stored VCP values"}));
}

// "Automatically launch on login" registers the app as a login item, which
// the Mac keeps: the press answers the state it took, the next run on the
// same home finds it on and `info` names the login item it took back.
TEST_F(MachineStateConsole, LaunchAtLoginTurnedOnIsStillOnAfterARestart) {
  const std::string on = "row 0 \"Application:\" | checkbox \"Automatically launch on login\" on id=startAtLogin "
                         "action=toggleStartAtLogin:";
  const std::string pressed = "pressed \"General\" > checkbox id=startAtLogin title=\"Automatically launch on login\" "
                              "action=toggleStartAtLogin:";
  EXPECT_EQ(runScript("wait 1.1\ninfo\nsettings General\npress \"Automatically launch on login\"\nquit\n", true), 0);
  ASSERT_TRUE(contains(output(), "row changed: " + on));
  EXPECT_TRUE(contains(output(), pressed + "; on"));
  EXPECT_EQ(startingWith(output(), "restored "), std::vector<std::string>{}) << "a fresh home restores nothing";
  const auto first = output().size();
  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_EQ(runScript("wait 1.1\ninfo\nsettings General\npress startAtLogin\n", true), 0);
  const auto second = since(output(), first);
  EXPECT_TRUE(contains(second, on));
  EXPECT_EQ(startingWith(second, "restored "), std::vector<std::string>{"restored login item: the app's, enabled"});
  EXPECT_TRUE(contains(second, pressed + "; off"));
  EXPECT_EQ(platform::mainAppLoginItemStatus(), platform::LoginItemStatus::notRegistered);
}

// The television's underscan, set with the app's slider, is the window
// server's to keep: the next run's app reads it back from the system.
TEST_F(MachineStateConsole, ATelevisionsUnderscanIsKeptAcrossARestart) {
  EXPECT_EQ(runScript("wait 1.1\nslide 4 underscan 9000\nquit\n", true), 0);
  const auto first = output().size();
  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_EQ(runScript("wait 1.1\nsliders 4\ndisplays\n", true), 0);
  const auto second = since(output(), first);
  EXPECT_TRUE(contains(second, "slider underscan value=9000 min=8800 max=10000 left=\"\" right=\"90%\" enabled menu=hidden "
                               "submenu=\"Image Adjustments\""));
  const auto television = startingWith(second, "display 4 ");
  ASSERT_EQ(television.size(), 1u);
  EXPECT_TRUE(television[0].ends_with(" underscan=0.900")) << television[0];
}

// A hand-damaged state file: the boot goes on with what reads, its log says
// what it passed over, and so does `info`.
TEST_F(MachineStateConsole, WhatADamagedStateFileHeldThatDoesNotReadIsLoggedAndListedByInfo) {
  const Dictionary helmar{{"VendorID", Value(0x218D)},
                          {"ProductID", Value(0x2401)},
                          {"SerialNumber", Value(10597059)},
                          {"Values", Value(Dictionary{{"0x10", Value(11)}, {"0x62", Value(500)}})}};
  const Dictionary stranger{{"VendorID", Value(0x1234)}, {"ProductID", Value(0x5678)}, {"SerialNumber", Value(9)},
                            {"OriginX", Value(0)},       {"OriginY", Value(0)},       {"Mode", Value(1)},
                            {"Rotation", Value(0)},      {"Main", Value(false)}};
  ASSERT_TRUE(orvane_test::succeeded(platform::core_detail::plistio::writeDictionary(
      (home_.path() / "home" / platform::sim::kMachineStateFile).string(),
      {{"Boots", Value("many")},
       {"Displays", Value(Array{Value(stranger)})},
       {"Monitors", Value(Array{Value(helmar)})}})));
  const auto first = output().size();
  boot(defaultMachine());
  EXPECT_EQ(runScript("info\nmonitor 3\n", true), 0);
  const auto lines = since(output(), first);
  const std::vector<std::string> ignored{
      "Boots: \"many\" is not a whole number",
      "Displays[0]: no display of this machine is vendor 0x1234, model 0x5678, serial 9",
      "Monitors[0].Values.0x62: 500 is above the monitor's maximum 100",
  };
  EXPECT_EQ(startingWith(lines, "ignored "), (std::vector<std::string>{"ignored " + ignored[0], "ignored " + ignored[1],
                                                                       "ignored " + ignored[2]}));
  const std::string file = (home_.path() / "home" / platform::sim::kMachineStateFile).string();
  for (const auto& what : ignored) {
    const auto colon = what.find(": ");
    EXPECT_TRUE(contains(lines, "log: Machine state file " + file + ": " + what.substr(0, colon) + " was ignored: " +
                                    what.substr(colon + 2)))
        << what;
  }
  EXPECT_TRUE(contains(lines, "vcp 0x10 current=11 max=100"));
  EXPECT_TRUE(contains(lines, "vcp 0x62 current=30 max=100"));
}

// The blue banner of an applied display configuration lasts until the
// machine restarts: the next run is another boot.
TEST_F(MachineStateConsole, TheAppliedConfigurationsBannerEndsWithTheRun) {
  EXPECT_EQ(runScript("plug norvik27b\nwait 2\nsettings Displays\npress \"Norvik 27Q (1)\"\n"
                      "press \"Edit the system configuration of this display\"\npress \"Add custom scaled resolutions\"\n"
                      "type addManualResolutionWidth 2560\ntype addManualResolutionHeight 1440\n"
                      "press overrideAddResolution:\npress \"Apply Changes\"\nanswer 1\nsettings\nquit\n",
                      true),
            0);
  const auto first = output();
  const auto applied = startingWith(first, "banner ");
  ASSERT_FALSE(applied.empty());
  EXPECT_NE(applied.back().find("Configuration applied. Changes will become active after a reboot!"), std::string::npos);

  boot(defaultMachine(), /*echoLog=*/false);
  EXPECT_EQ(runScript("plug norvik27b\nwait 2\nsettings Displays\n", true), 0);
  EXPECT_TRUE(startingWith(since(output(), first.size()), "banner ").empty());
}

// Six dummies kept in the settings, never connected, connected all at once:
// the app places each new one a point right of the displays it knows, and
// the window server makes it meet the 27" monitor.
TEST_F(MachineStateConsole, SixDummiesConnectedAllAtOnceEachShareAnEdgeAndNoneStandsApart) {
  std::string serials, keys;
  for (int serial = 41; serial <= 46; ++serial) {
    serials += " -int " + std::to_string(serial);
    for (auto [key, value] : {std::pair{"aspectWidth", "16"}, std::pair{"aspectHeight", "9"}})
      keys += std::string("@launch defaults write ") + key + "@1:Quillet.Dummy:" + std::to_string(serial) + "- -int " +
              value + "\n";
  }
  EXPECT_EQ(runScript("@launch defaults write dummySerialList -array" + serials + "\n" + keys +
                          "wait 1.1\naction connectAllDummies:\nwait 2\ndisplays\n",
                      true),
            0);
  const auto displays = startingWith(output(), "display ");
  EXPECT_EQ(displays.size(), 10u);
  EXPECT_EQ(arrangementFault(), "");
  // The 27" monitor ends at x = 3456; no display starts a point right of it.
  for (const auto& line : displays) EXPECT_EQ(line.find(" bounds=3457,"), std::string::npos) << line;
}

}  // namespace
}  // namespace orvane_test
