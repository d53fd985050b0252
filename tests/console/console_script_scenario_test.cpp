// Whole scenarios on the default machine, run as scripts on the virtual clock.
#include <filesystem>
#include <fstream>
#include <map>

#include "console_fixture.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "support/text_patterns.h"

namespace orvane_test {
namespace {

using Script = ConsoleTest;

// The `devices` lines of a script's output between two marks, by tag.
std::map<int, std::string> devicesBetween(const std::vector<std::string>& lines, const std::string& from,
                                          const std::string& to) {
  // Each tag maps to one line; when a tag's line appears twice in the range, the later line
  // replaces the earlier one.
  std::map<int, std::string> byTag;
  // When `from` is not in the output, `it` is the end, the loop below never runs and the map comes
  // back empty.
  auto it = std::find(lines.begin(), lines.end(), from);
  // The search for `to` starts at `from`, so the range stops at the first `to` after the start
  // mark, or runs to the end of the output when no such mark follows.
  auto end = std::find(it, lines.end(), to);
  for (; it != end; ++it)
    if (const auto m = orvane_test::regexMatch(*it, R"(device (\d+) .*)")) byTag[std::stoi((*m)[1])] = *it;
  return byTag;
}

// Tag 3 is unplugged, then a monitor is plugged back; the tag and id it had at start must come
// back with it.
TEST_F(Script, DisplaysKeepTheirTagWhenUnpluggedAndPluggedBack) {
  // `alert` prints "no alert" here: a mark between the steps of the script.
  EXPECT_EQ(runScript("wait 1.1\n"
                      "devices\n"
                      "alert # after start\n"
                      "unplug 3\n"
                      "wait 1.1\n"
                      "devices\n"
                      "alert # after unplug\n"
                      "plug helmar24\n"
                      "wait 1.1\n"
                      "devices\n"
                      "alert # after plug\n"),
            0);
  // Every line the script printed, log lines included, in the order they came.
  const auto lines = output();
  // Each `alert` command prints one "no alert", so the three marks split the output into one
  // section per `devices` command.
  ASSERT_EQ(startingWith(lines, "no alert").size(), 3u);
  // The start section begins at the first configuration's log line, so only device lines printed
  // after that pass and before the first mark count.
  auto atStart = devicesBetween(lines, "log: Configure with token 1 finished ", "no alert");
  // The default machine lists four devices, tagged 1 to 4.
  ASSERT_EQ(atStart.size(), 4u);
  const std::map<int, std::string> idOf = {{1, "id=1 "}, {2, "id=2 "}, {3, "id=3 "}, {4, "id=4 "}};
  // At start each device's id equals its tag, and none is a memento.
  for (auto& [tag, id] : idOf) {
    EXPECT_NE(atStart[tag].find(" Display "), std::string::npos) << atStart[tag];
    EXPECT_NE(atStart[tag].find(id), std::string::npos) << atStart[tag];
    EXPECT_EQ(atStart[tag].find("memento"), std::string::npos) << atStart[tag];
  }

  // Only the lines after the first mark are kept, so that the next search for "no alert" finds the
  // second mark.
  auto firstMark = std::find(lines.begin(), lines.end(), "no alert");
  std::vector<std::string> rest(firstMark + 1, lines.end());
  // The request is looked for anywhere after the first mark, not only in the device section.
  ASSERT_FALSE(startingWith(rest, "log: Configure request received").empty())
      << "unplugging a display requests a reconfiguration";
  // `rest.front()` is the line just after the first mark, so this section runs from there up to
  // the second mark.
  auto afterUnplug = devicesBetween(rest, rest.front(), "no alert");
  // Still four devices: the unplugged one is kept in the list instead of removed.
  ASSERT_EQ(afterUnplug.size(), 4u);
  // Tag 3 is now listed as an offline memento, while tag 2, still plugged in, is not.
  EXPECT_NE(afterUnplug[3].find(" memento"), std::string::npos) << afterUnplug[3];
  EXPECT_NE(afterUnplug[3].find(" offline"), std::string::npos) << afterUnplug[3];
  EXPECT_EQ(afterUnplug[2].find("memento"), std::string::npos) << afterUnplug[2];

  // The same slicing again: `last` starts after the second mark, so the third mark closes its
  // section.
  auto secondMark = std::find(rest.begin(), rest.end(), "no alert");
  std::vector<std::string> last(secondMark + 1, rest.end());
  auto afterPlug = devicesBetween(last, last.front(), "no alert");
  // With a fifth tag the map would hold five entries, so four means the plugged monitor took tag 3
  // back.
  ASSERT_EQ(afterPlug.size(), 4u) << "the monitor came back as itself, not as a new device";
  // Back online, tag 3 again has id 3 and loses both the memento and the offline marks.
  EXPECT_NE(afterPlug[3].find("id=3 "), std::string::npos) << afterPlug[3];
  EXPECT_EQ(afterPlug[3].find("memento"), std::string::npos) << afterPlug[3];
  EXPECT_EQ(afterPlug[3].find("offline"), std::string::npos) << afterPlug[3];
}

TEST_F(Script, SafeModeLaunchShowsTheAlertAndEndsEightSecondsAfterTheAnswer) {
  // The `alert` at 7.9 s prints "no alert" and marks the moment just before the timer's end; `wait
  // 0.2` carries the clock past 8.0 s.
  EXPECT_EQ(runScript("# hold Shift while the app starts\n"
                      "@launch shift on\n"
                      "alert\n"
                      "answer 1\n"
                      "wait 7.9\n"
                      "alert\n"
                      "wait 0.2\n"
                      "quit\n"),
            0);
  // All lines of the run, ending with the termination pass that `quit` starts.
  const auto lines = output();
  const std::string alertLine =
      "alert \"Safe Mode Activated\" \"The SHIFT key was pressed during launch. The app started in safe mode. "
      "\\n\\nDummies are not connected automatically, brightness and other adjustments are not restored and "
      "reverted to defaults, custom EDIDs are not automatically applied.\" buttons: \"OK\"";
  // Index of the first line equal to `line`, or `lines.size()` when there is none.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  // The alert pops up during launching (printed once as it opens, once for `alert`).
  EXPECT_EQ(std::count(lines.begin(), lines.end(), alertLine), 2);
  // The alert's first copy falls between the two launch log lines, so it opened while the app was
  // still initializing.
  EXPECT_LT(at("log: Initializing "), at(alertLine));
  EXPECT_LT(at(alertLine), at("log: Done initializing "));
  // 7.9 s after the answer safe mode still runs; at 8.0 s it ends.
  EXPECT_LT(at("log: Configure with token 1 finished "), at("no alert"));
  // The timer's log line only comes after the 7.9 s mark, during the last 0.2 s wait.
  EXPECT_LT(at("no alert"), at("log: Safe mode timer is now ticking (8 seconds) "));
  // Termination follows the timer's line, and its closing line is the last line of the whole
  // output.
  EXPECT_LT(at("log: Safe mode timer is now ticking (8 seconds) "), at("log: Terminating "));
  EXPECT_LT(at("log: Terminating "), at("log: Done terminating "));
  // `at` returns a `ptrdiff_t`, so the size is cast to a signed type for the comparison.
  EXPECT_EQ(at("log: Done terminating "), static_cast<long>(lines.size()) - 1);
}

// With the safe-mode alert open, every command is tried, and only some of them may run.
TEST_F(Script, WhileAnAlertIsOpenOnlyLookingWaitingAndAnsweringWork) {
  // `answer 2` is out of range, `answer 1` closes the alert, and the final `alert` shows that it
  // is gone.
  EXPECT_EQ(runScript("@launch shift on\n"
                      "displays\n"
                      "wait 5\n"
                      "sleep\n"
                      "help\n"
                      "monitor 2\n"
                      "defaults hideMenu\n"
                      "answer 2\n"
                      "answer 1\n"
                      "alert\n"),
            0);
  const auto lines = output();
  // One line for each of the default machine's four displays.
  EXPECT_EQ(startingWith(lines, "display ").size(), 4u) << "the line that launched the app went to the alert";
  // Exactly three of the commands in the script are refused with this text while the alert is
  // open.
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "error: an alert is open: `alert` shows it, `answer N` presses its button N"),
            3);
  // `defaults hideMenu` lists keys by prefix and still runs with the alert open, printing
  // hideMenuIcon.
  EXPECT_TRUE(contains(lines, "hideMenuIcon = 0"));
  // The safe-mode alert has a single button, so 2 is rejected, with the valid range shown.
  EXPECT_TRUE(contains(lines, "error: \"2\" is not a button of the alert (1 to 1)"));
  // Printed by the last `alert`, after `answer 1` closed the alert.
  EXPECT_TRUE(contains(lines, "no alert"));
}

// A reconfiguration pass that falls due while a modal alert is open must run inside it, before the
// alert is answered.
TEST_F(Script, APassThatFallsDueWhileAnAlertIsOpenRunsBeforeTheAnswer) {
  // `reopen` opens the "already running" alert at about 1.6 s, and `wait 2` then carries the clock
  // past the pass's due time while the alert is still open.
  EXPECT_EQ(runScript("wait 1.1\n"
                      "unplug 4\n"
                      "wait 0.5 # the window server's change is requested; its pass is due in 1 s\n"
                      "reopen\n"
                      "wait 2\n"
                      "alert\n"
                      "answer 1\n"
                      "alert\n"),
            0);
  // All output lines of the script.
  const auto lines = output();
  // The first copy of the alert line is printed when the alert opens.
  const auto opened = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& l) { return l.starts_with("alert \"The app is already running"); });
  ASSERT_NE(opened, lines.end());
  // The second copy of the same line comes from the `alert` command after the wait, showing the
  // alert was still open then.
  const auto stillOpen = std::find(opened + 1, lines.end(), *opened);
  // The second configuration pass, the one the unplug asked for.
  const auto pass = std::find(lines.begin(), lines.end(), "log: Configure with token 2 finished ");
  // Printed by the final `alert`, once `answer 1` has closed the alert.
  const auto closed = std::find(lines.begin(), lines.end(), "no alert");
  // Iterators into one vector compare by position, so these checks give the order opened, pass,
  // still open, closed.
  EXPECT_LT(opened, pass);
  EXPECT_LT(pass, stillOpen) << "the pass ran inside the alert's modal loop";
  EXPECT_LT(stillOpen, closed);
}

// Read top to bottom, a transcript puts each command's answer before what it
// caused: a save panel and the alert its answer opens, an alert whose answer
// opens another, and a command refused while an alert is open.
TEST_F(Script, EveryAnswerComesBeforeWhatItCaused) {
  // These steps run one at a time before the script, so their output ends before `before` and the
  // comparison below leaves it out.
  for (const char* setUp : {"wait 1.1", "settings Displays", "press \"Norvik 27Q\"",
                            "press \"Retrieve display EDID (Extended Display Identification Data)\"",
                            "press \"Retrieve EDID Data\""})
    step(setUp);
  // The number of lines so far; the slice at `before` keeps only what the script printed.
  const auto before = output().size();
  // An export with a save panel and a follow-up alert, then a dummy created through a menu, with
  // `menu` sent while an alert is open so that it is refused.
  ASSERT_EQ(runScript("press \"Export EDID Binary...\"\n"
                      "answer 1 /Users/Shared/norvik.bin\n"
                      "answer 1\n"
                      "click Tools > Create New Dummy > Custom Aspect Ratio\n"
                      "menu\n"
                      "answer 1 21 9\n"
                      "answer 1\n"),
            0);
  // The whole output, from which the script's part is cut below.
  const auto all = output();
  const std::vector<std::string> lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  // Log lines are dropped so that `said` is just the command transcript; the log is checked for
  // order further down.
  std::vector<std::string> said;
  for (const auto& line : lines)
    if (!line.starts_with("log: ")) said.push_back(line);
  // The created alert's title is used both in its own line and inside the answered lines that open
  // and close it.
  const std::string created = "alert \"Dummy 21:9 was created!\"";
  // Each "answered" line names what it opened before that new alert's own line, and the saved path
  // is shown with the host path it maps to through `platform::hostPath`.
  EXPECT_EQ(said,
            (std::vector<std::string>{
                "pressed \"Displays\" > button title=\"Export EDID Binary...\" tag=2 action=saveEDID:; savePanel "
                "\"Select export location!\" opened",
                "alert \"savePanel \\\"Select export location!\\\" label \\\"EDID file name\\\" name \\\"Norvik "
                "27Q_EDID.bin\\\"\" \"\" buttons: \"OK\" \"Cancel\" fields: path=\"\"",
                "answered \"OK\": savePanel \"Select export location!\" closed; path \"/Users/Shared/norvik.bin\" is " +
                    platform::hostPath("/Users/Shared/norvik.bin").string() + "; alert \"Export successful\" opened",
                "alert \"Export successful\" \"The EDID data file was created in the selected folder.\" buttons: \"OK\"",
                "answered \"OK\": alert \"Export successful\" closed",
                "clicked \"Tools\" > \"Create New Dummy\" > \"Custom Aspect Ratio\"; alert \"Create a custom dummy\" opened",
                "alert \"Create a custom dummy\" \"Please provide the desired aspect ratio or resolution!\" buttons: "
                "\"OK\" \"Cancel\" fields: #0=\"16\" #2=\"9\"",
                "error: an alert is open: `alert` shows it, `answer N` presses its button N",
                "answered \"OK\" with \"21\", \"9\": alert \"Create a custom dummy\" closed; " + created + " opened",
                created + " \"Would you like to connect your new dummy?\\n\\nYou can connect/disconnect dummies any time "
                          "in the app menu.\" buttons: \"Connect\" \"No\"",
                "answered \"Connect\": " + created + " closed"}));
  // The app's log lines come after the answer that caused them.
  auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) - lines.begin(); };
  // Index of the first line with the given prefix, or `lines.size()` when there is none.
  auto firstStarting = [&](const std::string& prefix) {
    return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }) -
           lines.begin();
  };
  // Each app log line comes after the answer that caused it.
  EXPECT_LT(firstStarting("answered \"OK\": savePanel "), firstStarting("log: savePanel answered OK"));
  EXPECT_LT(firstStarting("answered \"OK\" with \"21\""), at("log: Dummy successfully created "));
  EXPECT_LT(firstStarting("answered \"Connect\""), at("log: Connecting dummy Dummy 21:9 "));
  // `at` returns `lines.size()` for a missing line, so this check only makes sure the connect log
  // line was printed at all.
  EXPECT_LT(at("log: Connecting dummy Dummy 21:9 "), static_cast<std::ptrdiff_t>(lines.size()));
}

// Both monitors have reading at start turned on; the 27-inch replies in time, while the 24-inch is
// too slow.
TEST_F(Script, WithReadingAtStartTheMonitorsOwnValuesShowAndASlowMonitorRefusesTheReads) {
  // The two keys below are written with `@launch` lines, so they are stored before the app starts
  // and reads them.
  const std::string k27 = "ddcRestoreMode@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-";
  const std::string k24 = "ddcRestoreMode@1:Quillet.Display:E2F54B70-6C1A-4F38-9A7B-11D3C0A22403-";
  // Each bus dump has a mark on either side, so its lines can be cut out alone.
  EXPECT_EQ(runScript("@launch defaults write " + k27 + " -int 1\n" +
                      "@launch defaults write " + k24 + " -int 1\n" +
                      "wait 1.1\n"
                      "alert # a mark\n"
                      "bus 2 50\n"
                      "alert # a mark\n"
                      "bus 3 50\n"
                      "alert # a mark\n"
                      "devices\n"),
            0);
  // The whole output, in the order it was printed.
  const auto lines = output();
  // The first mark, printed before the bus 2 dump.
  auto mark = std::find(lines.begin(), lines.end(), "no alert");
  // Returns the lines strictly between the mark at `from` and the next mark, which is one bus
  // dump.
  auto at = [&](std::vector<std::string>::const_iterator from) {
    const auto end = std::find(from + 1, lines.end(), "no alert");
    return std::vector<std::string>(from + 1, end);
  };
  // The section after the first mark is the bus 2 dump, and the one after the second mark is the
  // bus 3 dump.
  const auto bus2 = at(mark);
  const auto bus3 = at(std::find(mark + 1, lines.end(), "no alert"));
  // The 27-inch monitor answers within the default read delay: a valid reply
  // (checksum over 0x50) for brightness, carrying its own 70 of 100.
  const std::string brightness = "read 0x6E 51 82 01 10 AC -> 6E 88 02 00 10 00 00 64 00 46 86 | ";
  // Bus 2 printed at least one line, one of them is the brightness exchange above, and none of
  // them failed.
  ASSERT_FALSE(bus2.empty());
  EXPECT_TRUE(std::any_of(bus2.begin(), bus2.end(), [&](auto& l) { return l.find(brightness) != std::string::npos; }));
  for (auto& l : bus2) EXPECT_EQ(l.find("fail"), std::string::npos) << l;
  // The 24-inch one needs 40 ms: every try is refused.
  ASSERT_FALSE(bus3.empty());
  for (auto& l : bus3) {
    EXPECT_NE(l.find(" -> fail notResponding | "), std::string::npos) << l;
    EXPECT_TRUE(l.ends_with("nak: reply not ready")) << l;
  }
  // The brightness that the 27-inch reported shows up as its control value, given as a fraction.
  EXPECT_TRUE(contains(lines, "  control hardwareBrightness DDC value=0.700"));
  // The block of device 3 runs from its header up to the next "device " line, or to the end of the
  // output.
  const auto helmar = std::find_if(lines.begin(), lines.end(), [](auto& l) { return l.starts_with("device 3 "); });
  ASSERT_NE(helmar, lines.end());
  const auto helmarEnd = std::find_if(helmar + 1, lines.end(), [](auto& l) { return l.starts_with("device "); });
  // Inside that block, brightness is still the default of 1.000.
  EXPECT_TRUE(std::find(helmar, helmarEnd, "  control hardwareBrightness DDC value=1.000") != helmarEnd)
      << "the 24-inch keeps its default";
}

// Each type is written once with a valid value and with bad ones; arrays and the spellings of a
// bool are checked too.
TEST_F(Script, DefaultsWriteStoresTypedValuesAndRefusesBadOnes) {
  // No `stopOnError` here, so a refused write does not stop the script and the lines after it
  // still run.
  EXPECT_EQ(runScript("defaults write zz.int -int -3\n"
                      "defaults write zz.float -float 0.25\n"
                      "defaults write zz.bool -bool YES\n"
                      "defaults write zz.text -string hello\n"
                      "defaults write zz.bad -int 1.5\n"
                      "defaults write zz.bad -float nan\n"
                      "defaults write zz.bad -date 1\n"
                      "defaults write zz.bad 1\n"
                      "defaults write zz.list -array -int 7 -int 5\n"
                      "defaults write zz.mixed -array -string a -bool NO\n"
                      "defaults write zz.none -array\n"
                      "defaults write zz.bad -array -int\n"
                      "defaults write zz.bad -array -int 7 -int x\n"
                      "defaults write zz.true -bool TRUE\n"
                      "defaults write zz.yes -bool yes\n"
                      "defaults write zz.false -bool False\n"
                      "defaults write zz.bad -bool maybe\n"
                      "defaults zz.\n"),
            0);
  // The output of `defaults zz.` at the end.
  const auto lines = output();
  // Keys are listed in name order, and zz.bad is missing, so none of the bad writes stored
  // anything; a bool inside an array shows as 0.
  EXPECT_EQ(startingWith(lines, "zz."),
            (std::vector<std::string>{"zz.bool = 1", "zz.false = 0", "zz.float = 0.25", "zz.int = -3",
                                      "zz.list = (7, 5)", "zz.mixed = (a, 0)", "zz.none = ()", "zz.text = hello",
                                      "zz.true = 1", "zz.yes = 1"}));
  // Bool spellings are checked without regard to case; "maybe" matches none of them.
  EXPECT_TRUE(
      contains(lines, "error: \"maybe\" is not a value for -bool (true, false, yes or no, in any case, or 1 or 0)"));
  // `-array -int` with no value is an odd count, so it is not made of pairs.
  EXPECT_TRUE(contains(lines, "error: defaults write KEY -array takes pairs of a type and a value"));
  EXPECT_TRUE(contains(lines, "error: \"x\" is not a value for -int"));
  EXPECT_TRUE(contains(lines, "error: \"1.5\" is not a value for -int"));
  EXPECT_TRUE(contains(lines, "error: \"nan\" is not a value for -float"));
  // An unknown type flag is named by itself in the error.
  EXPECT_TRUE(contains(lines, "error: \"-date\" is not a type (-int, -float, -bool or -string)"));
  // `zz.bad 1` has no type flag, so the usage line is printed.
  EXPECT_TRUE(contains(lines, "error: defaults write needs KEY -int|-float|-bool|-string VALUE"));
}

// A setting too large for the settings file (40 MB, beyond the reader's
// 32 MiB) is left out of every save, named in the log: the setting written
// in the same moment and the one written afterwards reach the next launch.
TEST_F(Script, ASettingTooLargeToSaveIsLeftOutAndEveryOtherSettingReachesTheNextLaunch) {
  // 40u << 20 is 41,943,040 characters, more than 32 MiB (33,554,432 bytes); with `stopOnError`,
  // an exit of 0 means every command in the script was accepted.
  ASSERT_EQ(runScript("defaults write ddcRestoreMode -int 1\n"
                      "defaults write bigA -string " + std::string(40u << 20, 'x') + "\n"
                      "wait 2\n"
                      "defaults write after -int 9\n"
                      "wait 2\n"
                      "quit\n",
                      /*stopOnError=*/true),
            0);
  // The log line that names the setting that was left out.
  const auto named = startingWith(output(), "log: Settings of app.orvane.Orvane were saved without the values of \"bigA\"");
  // There are two waits and a quit after the large write, so several saves happen, yet the name
  // appears only once.
  EXPECT_EQ(named.size(), 1u) << "named once, not at every save";
  // Booting the app again reads the settings that were saved.
  boot(defaultMachine(), /*echoLog=*/false);
  // Both the setting written next to the large value and the one written later are kept.
  EXPECT_EQ(step("defaults ddcRestoreMode"), std::vector<std::string>{"ddcRestoreMode = 1"});
  EXPECT_EQ(step("defaults after"), std::vector<std::string>{"after = 9"});
  // The large value was never saved.
  EXPECT_EQ(step("defaults bigA"), std::vector<std::string>{"no settings"});
}

// `defaults delete` deletes a key the settings file keeps unread (an integer
// beyond 64 bits that another tool wrote), as `defaults write` replaces one,
// the script going on; after that the key is no setting.
TEST_F(Script, DefaultsDeleteDeletesAKeyTheFileKeepsUnread) {
  // The settings file is written before launch, under the `kept` home that is passed to `boot`
  // below.
  const auto file = home_.path() / "kept" / "Library/Preferences/app.orvane.Orvane.plist";
  std::filesystem::create_directories(file.parent_path());
  // 18446744073709551616 is one more than the largest unsigned 64-bit integer.
  std::ofstream(file) << "<plist version=\"1.0\"><dict><key>keep</key><string>yes</string>"
                         "<key>big</key><integer>18446744073709551616</integer></dict></plist>";
  // The third argument picks the home where the file above was written.
  boot(defaultMachine(), /*echoLog=*/false, "kept");
  // `defaults big` finds no setting, yet `defaults delete big` still removes the key from the
  // file.
  EXPECT_EQ(runScript("defaults big\n"
                      "defaults delete big\n"
                      "defaults keep\n",
                      /*stopOnError=*/true),
            0);
  // After the delete, the other key is still there.
  EXPECT_EQ(output(), (std::vector<std::string>{"no settings", "deleted big: no value stored", "keep = yes"}));
  // A second delete is refused, since the key is no longer in the file.
  EXPECT_EQ(step("defaults delete big"), refusal("defaults delete big", "no setting \"big\""));
  // `synchronize()` writes the settings to disk so that the file can be read back directly.
  ASSERT_TRUE(platform::UserDefaults::standard().synchronize());
  const auto saved = platform::core_detail::plistio::readFile(file.string());
  // On failure, `error().why` shows why the read failed.
  ASSERT_TRUE(saved) << saved.error().why;
  // Nothing is left over as unread, and the deleted key is not written back.
  EXPECT_TRUE(saved->leftOut.empty());
  EXPECT_FALSE(saved->dictionary.contains("big"));
  EXPECT_EQ(saved->dictionary.at("keep"), platform::Value("yes"));
}

// A value with blanks in quotes stays in one piece; a line whose quote is never closed fails, and
// `stopOnError` then ends the script.
TEST_F(Script, QuotesKeepAValueWithBlanksWholeAndAnOpenQuoteEndsTheScript) {
  // The 27-inch monitor's resolution protection, recorded from outside.
  const std::string key = "protectResolution@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-";
  // Quotes keep a `#` and escaped quotes as part of the value, a `#` outside quotes starts a
  // comment, and an unquoted apostrophe is kept as it is.
  EXPECT_EQ(runScript("wait 2\n"
                      "defaults write \"" + key + "\" -string \"2560x1440 HiDPI\"\n"
                      "defaults write zz.hash -string \"a  # b\"\n"
                      "defaults write zz.escaped -string \"say \\\"hi\\\"\"   # a comment\n"
                      "defaults write zz.empty -string \"\"\n"
                      "defaults write zz.apostrophe -string Bob's\n"
                      "defaults zz.\n"
                      "protections 2\n"
                      "defaults write zz.open -string \"1920x1080 HiDPI\n"
                      "defaults write zz.after -string never\n",
                      /*stopOnError=*/true),
            1);
  // The output in the order it was printed.
  const auto lines = output();
  // zz.open and zz.after are missing, since the failing line stored nothing and the line after it
  // never ran.
  EXPECT_EQ(startingWith(lines, "zz."), (std::vector<std::string>{"zz.apostrophe = Bob's", "zz.empty = ",
                                                                  "zz.escaped = say \"hi\"", "zz.hash = a  # b"}));
  // `protections 2` shows the stored text, blank included.
  EXPECT_TRUE(contains(lines, "protectResolution = 2560x1440 HiDPI")) << "the protection is the whole text";
  // "defaults write zz.open -string " is 31 characters, so the opening quote is at column 32,
  // counting from 1.
  EXPECT_EQ(console().lastError(), "the quote at column 32 is not closed");
  EXPECT_TRUE(contains(lines, "error: the quote at column 32 is not closed"));
}

// The script's input ends while the safe-mode alert is still open.
TEST_F(Script, EndOfInputWithAnAlertOpenAnswersItAndStillTerminates) {
  // The exit code is still 0: reaching the end of input with the alert open is not an error.
  EXPECT_EQ(runScript("@launch shift on\nalert\n"), 0);
  const auto lines = output();
  // Launch finished, and the termination pass ran to its end as the last output.
  EXPECT_TRUE(contains(lines, "log: Done initializing "));
  EXPECT_EQ(lines.back(), "log: Done terminating ");
}

// With `stopOnError`, the failing `unplug 9` ends the script with exit code 1.
TEST_F(Script, AFailingCommandEndsAScriptThroughTheTerminationPass) {
  // `devices` is the line after the failure, so it must not run.
  EXPECT_EQ(runScript("displays\nunplug 9\ndevices\n", /*stopOnError=*/true), 1);
  const auto lines = output();
  // `noDefaultDisplay` builds the expected message for display 9.
  EXPECT_TRUE(contains(lines, "error: " + noDefaultDisplay("9")));
  // `lastError()` holds the message without the "error: " prefix.
  EXPECT_EQ(console().lastError(), noDefaultDisplay("9"));
  // Even after a failure, the script ends through the termination pass.
  EXPECT_EQ(lines.back(), "log: Done terminating ");
  // Nothing after the failing line ran (its usage line follows it): the devices line would come after it.
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "error: " + noDefaultDisplay("9")) + 2,
            std::find(lines.begin(), lines.end(), "log: Terminating "));
}

}  // namespace
}  // namespace orvane_test
