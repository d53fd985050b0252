// One command at a time on the default machine, the app launched and its first
// reconfiguration pass done; log lines are not echoed.
#include <algorithm>
#include <map>

#include "base/prefs.h"
#include "console_fixture.h"
#include "controls/color.h"
#include "controls/overlay.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/notifications.h"
#include "platform/defaults/user_defaults.h"
#include "platform/input/events.h"
#include "platform/input/shortcuts.h"
#include "platform/iokit/framebuffer_i2c.h"
#include "platform/iokit/registry.h"
#include "platform/graphics/window_levels.h"
#include "platform/sim/graphics.h"
#include "platform/sim/monitor.h"
#include "platform/sim/registry.h"
#include "support/lookups.h"
#include "platform/system/workspace.h"
#include "ui/native_osd.h"

namespace orvane_test {
namespace {

class Commands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(Commands, DisplaysShowWhatTheWindowServerHas) {
  auto lines = step("displays");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "display 1 \"builtin\" builtIn online bounds=0,0,1536,960 mode=1536x960@60 hidpi rotation=0 main=yes "
            "mirrors=- brightness=0.750 gamma=identity hdr=- underscan=-");
  EXPECT_EQ(lines[3],
            "display 4 \"tevra\" television online bounds=0,-1080,1920,1080 mode=1920x1080@60 rotation=0 main=no "
            "mirrors=- brightness=- gamma=identity hdr=off underscan=1.000");

  // Another program dims display 2 to half through its gamma tables; display 3 goes away.
  platform::sim::GammaTables half;
  // Builds a 256-entry ramp from 0 to 0.5 (entry 255 is 0.5 * 255 / 255 = 0.5), so the displays
  // line reports the range as 0.000..0.500. Green and blue copy red, so all three channels match.
  for (int i = 0; i < 256; ++i) half.red.push_back(0.5f * static_cast<float>(i) / 255.0f);
  half.green = half.blue = half.red;
  // The tables are written as another program would write them, not through the app's colour
  // controllers, so the listing must show what the window server holds.
  ASSERT_TRUE(platform::sim::writeForeignGammaTables(2, half));
  ASSERT_EQ(step("unplug 3"), std::vector<std::string>{"unplugged display 3 \"helmar24\""});
  lines = step("displays");
  // Four lines before and three after: display 3's line is gone, and display 4's line moves up to
  // index 2.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find(" gamma=0.000..0.500 "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].rfind("display 4 ", 0), 0u);
}

// The spare twin of the 27" monitor plugged in: the app reaches each monitor
// on its own bus.
TEST_F(Commands, TheTwinOfAMonitorIsReachedOnItsOwnBus) {
  ASSERT_EQ(step("plug norvik27b"), std::vector<std::string>{"plugged in display 5 \"norvik27b\""});
  step("wait 2");
  // The slider value 0.3 becomes VCP 0x12 value 30, which appears as byte 1E in the write logged
  // on display 5's bus.
  ASSERT_EQ(step("slide 5 hardwareContrast 0.3"),
            std::vector<std::string>{"slider hardwareContrast value=0.3 left=\"\" right=\"30%\" enabled"});
  step("wait 1");
  // "bus 5 2" asks for the newest two transactions of display 5, and the loop expects both to be
  // that same write.
  const auto bus = step("bus 5 2");
  ASSERT_EQ(bus.size(), 2u);
  for (const auto& line : bus)
    EXPECT_NE(line.find("display=5 bus=0 write 0x6E 51 84 03 12 00 1E B4 -> ok | set 0x12 = 30"), std::string::npos)
        << line;
  EXPECT_TRUE(contains(step("monitor 5"), "vcp 0x12 current=30 max=100"));
  // Display 2, the other monitor of the same model, still holds its own value of 50, so the write
  // reached only display 5's bus.
  EXPECT_TRUE(contains(step("monitor 2"), "vcp 0x12 current=50 max=100"));
}

// A display plugged back in has the place and mode it had when it left.
TEST_F(Commands, ADisplayPluggedBackInIsWhereItWasPut) {
  // "above left" puts display 3 on top of the built-in display with left edges aligned, so its
  // 1200-point height gives the origin 0,-1200.
  step("move 3 above left");
  step("wait 1");
  const auto moved = startingWith(step("displays"), "display 3 ");
  ASSERT_EQ(moved.size(), 1u);
  ASSERT_NE(moved[0].find(" bounds=0,-1200,1920,1200 mode=1920x1200@60 "), std::string::npos) << moved[0];
  // The TV made way for it above the built-in display: it goes back when the
  // 24-inch one goes, and makes way again, above it, when it comes back.
  ASSERT_EQ(step("unplug 3"), (std::vector<std::string>{"unplugged display 3 \"helmar24\"", "display 4 is at 0,-1080"}));
  step("wait 1");
  // The TV goes back above display 3: -1200 minus the TV's own 1080-point height gives -2280.
  ASSERT_EQ(step("plug helmar24"), (std::vector<std::string>{"plugged in display 3 \"helmar24\"", "display 4 is at 0,-2280"}));
  step("wait 1");
  // Comparing the whole line checks that bounds, mode and every other field came back as they were
  // before the unplug.
  EXPECT_EQ(startingWith(step("displays"), "display 3 "), moved);
}

TEST_F(Commands, MonitorShowsItsValuesAndItsButtonsChangeThem) {
  // Each set answers with the value read back and its maximum; code 0x60 caps at 18 on this
  // monitor.
  EXPECT_EQ(step("monitor 3 set 0x10 35"), std::vector<std::string>{"monitor 3 vcp 0x10 current=35 max=100"});
  EXPECT_EQ(step("monitor 3 set 0x60 18"), std::vector<std::string>{"monitor 3 vcp 0x60 current=18 max=18"});
  // monitorValue reads the simulated monitor directly, showing that the set reached the device and
  // not only the app's own copy.
  EXPECT_EQ(platform::sim::monitorValue(3, 0x10), 35);
  auto lines = step("monitor 3");
  EXPECT_TRUE(contains(lines, "vcp 0x10 current=35 max=100"));
  EXPECT_TRUE(contains(lines, "vcp 0x8D current=2 max=2"));
  ASSERT_EQ(lines.size(), 15u);  // the EDID, thirteen codes, then power and input
  EXPECT_EQ(lines.front(), "edid 128 bytes: manufacturer HLM, product 0x2401, serial 0x00A1B2C3, name \"Helmar S24\"");
  EXPECT_EQ(lines.back(), "power=on input=18");

  // The power button: standby.
  EXPECT_EQ(step("monitor 3 set 0xD6 4"), std::vector<std::string>{"monitor 3 vcp 0xD6 current=4 max=5"});
  // lastRecorded picks the last line of the output. After value 4 on the power code, the power
  // state reads off while the input stays at 18.
  EXPECT_EQ(lastRecorded(step("monitor 3"), "the output"), "power=off input=18");
}

// One DDC/CI request over display 2's bus through the public I2C calls.
platform::I2CRequest sendToDisplay2(std::vector<std::uint8_t> message, bool read) {
  using namespace platform;
  // By default the request is write-only. With read set, it also asks for an 11-byte DDC/CI reply
  // from address 0x6F, subaddress 0x51, with minReplyDelay 40.
  I2CRequest r;
  r.sendTransactionType = kI2CSimpleTransactionType;
  r.sendAddress = 0x6E;
  r.sendBuffer = message;
  r.sendBytes = static_cast<std::uint32_t>(message.size());
  if (read) {
    r.replyTransactionType = kI2CDDCciReplyTransactionType;
    r.replyAddress = 0x6F;
    r.replySubAddress = 0x51;
    r.minReplyDelay = 40;
    r.replyBuffer.assign(11, 0);
    r.replyBytes = 11;
  }
  // Opens the I2C interface of bus 0 on display 2's framebuffer, sends, then closes the connection
  // before releasing the interface object. The checks use EXPECT, because gtest's ASSERT macros
  // cannot be used in a function that returns a value.
  IOService interface = kIONullObject;
  EXPECT_EQ(ioFramebufferCopyI2CInterfaceForBus(registryServices(2).framebuffer, 0, interface),
            IOReturn::success);
  I2CConnection c = 0;
  EXPECT_EQ(ioI2CInterfaceOpen(interface, 0, c), IOReturn::success);
  ioI2CSendRequest(c, 0, r);
  ioI2CInterfaceClose(c, 0);
  ioObjectRelease(interface);
  // The request is returned by value so the caller can read the replyBuffer that the send filled
  // in.
  return r;
}

TEST_F(Commands, BusShowsTheLastTransactionsOfADisplay) {
  // Clearing the trace first means "bus 2" sees only the three requests below.
  platform::sim::clearI2CTrace();
  // After 0.5 more seconds the clock stands at 1.600, the time stamped on all three transactions.
  step("wait 0.5");
  // The last byte is the XOR checksum over the destination address 0x6E and every byte before it.
  // The write sets code 0x10 to 0x28, which the log shows as 40.
  sendToDisplay2({0x51, 0x84, 0x03, 0x10, 0x00, 0x28, 0x6E ^ 0x51 ^ 0x84 ^ 0x03 ^ 0x10 ^ 0x00 ^ 0x28}, false);
  // For this read, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 works out to 0xBC, so the checksum 0x10 ^ 0xBC is
  // 0xAC, the last byte shown in the logged read.
  auto read = sendToDisplay2({0x51, 0x82, 0x01, 0x10, 0x10 ^ 0xBC}, true);
  // With the fault set, the monitor stops answering, so the identical read that follows logs "fail
  // notResponding".
  platform::sim::setMonitorFault(2, platform::sim::MonitorFault::noAnswer, true);
  sendToDisplay2({0x51, 0x82, 0x01, 0x10, 0x10 ^ 0xBC}, true);

  auto lines = step("bus 2");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "t=1.600 queue=com.apple.main-thread display=2 bus=0 write 0x6E 51 84 03 10 00 28 80 -> ok | set 0x10 = 40");
  EXPECT_TRUE(lines[1].starts_with("t=1.600 queue=com.apple.main-thread display=2 bus=0 read 0x6E 51 82 01 10 AC -> " +
                                   platform::sim::hexBytes(read.replyBuffer))) << lines[1];
  EXPECT_NE(lines[1].find(" 00 28 "), std::string::npos) << "the reply carries the value just written";
  EXPECT_NE(lines[2].find(" -> fail notResponding"), std::string::npos) << lines[2];
  // "bus 2 1" limits the output to the newest transaction, which is the failed read.
  EXPECT_EQ(step("bus 2 1"), std::vector<std::string>{lines[2]});
  // Display 3 has had no traffic since the trace was cleared.
  EXPECT_EQ(step("bus 3"), std::vector<std::string>{"no I2C transactions"});
}

TEST_F(Commands, SystemEventsArePostedAsTheSystemPostsThem) {
  std::vector<std::string> posted;
  // record builds one observer per centre. The centre string is a literal, so keeping its pointer
  // in the lambda stays valid for the whole test. The empty name is used so that each centre's
  // notifications are recorded, as the expected lists rely on.
  auto record = [&](const char* centre) {
    return [&posted, centre](const platform::Notification& n) { posted.push_back(std::string(centre) + " " + n.name); };
  };
  platform::NotificationCenter::workspaceCenter().addObserver("", record("workspace"));
  platform::NotificationCenter::distributedCenter().addObserver("", record("distributed"));
  // Each answers the state the system is left in (a second lock finds it locked still).
  struct Case {
    std::string command;
    std::vector<std::string> posted;
    std::string answer;
  };
  // Sleep posts screens-did-sleep before will-sleep, and wake posts did-wake before
  // screens-did-wake; the vector comparison checks that order. The repeated lock case checks that
  // a second lock posts again and still answers locked.
  const std::vector<Case> cases = {
      {"sleep",
       {"workspace NSWorkspaceScreensDidSleepNotification", "workspace NSWorkspaceWillSleepNotification"},
       "the Mac sleeps, its screens dark"},
      {"wake",
       {"workspace NSWorkspaceDidWakeNotification", "workspace NSWorkspaceScreensDidWakeNotification"},
       "the Mac is awake, its screens lit"},
      {"lock", {"distributed com.apple.screenIsLocked"}, "the screen is locked"},
      {"lock", {"distributed com.apple.screenIsLocked"}, "the screen is locked"},
      {"unlock", {"distributed com.apple.screenIsUnlocked"}, "the screen is unlocked"},
      {"screensaver start", {"distributed com.apple.screensaver.didstart"}, "the screensaver is running"},
      {"screensaver stop", {"distributed com.apple.screensaver.didstop"}, "the screensaver is not running"},
  };
  for (auto& c : cases) {
    // posted is cleared for each case, so each comparison sees only the notifications of that
    // case's command.
    posted.clear();
    EXPECT_EQ(step(c.command), std::vector<std::string>{c.answer}) << c.command;
    EXPECT_EQ(posted, c.posted) << c.command;
  }
}

TEST_F(Commands, DefaultsListsTheAppsSettingsUnderAPrefixSorted) {
  auto& store = platform::UserDefaults::standard();
  // The keys share the zz. prefix so the listing holds only these four. They are set out of order
  // to show that the listing sorts them.
  store.set("zz.b", platform::Value(0.25));
  store.set("zz.a", platform::Value("two\nlines"));
  store.set("zz.c", platform::Value(platform::Array{1, 2}));
  // Text another tool stored with a NUL or an escape character shows whole.
  store.set(std::string("zz.d\0", 5), platform::Value(std::string("a\0b\x1B[2J", 7)));
  EXPECT_EQ(step("defaults zz."), (std::vector<std::string>{"zz.a = two\\nlines", "zz.b = 0.25", "zz.c = (1, 2)",
                                                            "zz.d\\u0000 = a\\u0000b\\u001B[2J"}));
  EXPECT_TRUE(contains(step("defaults"), "appAlreadyLaunched = 1"));
}

TEST_F(Commands, ArrangementActsAsTheSystemSettingsDo) {
  // The transaction log is empty after boot, so the five arrangement commands below become
  // transactions 1 to 5.
  EXPECT_EQ(step("transactions"), std::vector<std::string>{"no transactions"});
  // Each answers where the display is now, as the window server placed it.
  EXPECT_EQ(step("mirror 3 1"), std::vector<std::string>{"display 3 mirrors display 1"});
  EXPECT_EQ(systemDisplay(3).mirrorOf, std::optional<std::uint32_t>(1));
  // When mirroring ends, the window server places display 3 left of the built-in display, at
  // -1920,0 for its 1920-point width.
  EXPECT_EQ(step("mirror 3 off"), std::vector<std::string>{"display 3 is at -1920,0"});
  EXPECT_FALSE(systemDisplay(3).mirrorOf);
  // Every other display's coordinates change with the main display's corner.
  EXPECT_EQ(step("main 2"), (std::vector<std::string>{"display 2 is the main display", "display 1 is at -1536,0",
                                                       "display 3 is at -3456,0", "display 4 is at -1536,-1080"}));
  EXPECT_TRUE(systemDisplay(2).main);
  EXPECT_EQ(systemDisplay(1).bounds.origin, (platform::Point{-1536, 0}));
  EXPECT_EQ(step("move 4 below centre"), std::vector<std::string>{"display 4 is at 0,1080"});
  EXPECT_EQ(systemDisplay(4).bounds.origin, (platform::Point{0, 1080}));
  // The built-in display and the 24" make way.
  EXPECT_EQ(step("move 4 left bottom"), (std::vector<std::string>{"display 4 is at -1920,0", "display 1 is at -1536,-960",
                                                                  "display 3 is at -3840,0"}));
  EXPECT_EQ(systemDisplay(4).bounds.origin, (platform::Point{-1920, 0}));

  // "transactions 2" shows the newest two, which are the two moves of display 4, numbered 4 and 5.
  auto lines = step("transactions 2");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "transaction 4: origin 4 (0, 1080); complete permanently");
  EXPECT_EQ(lines[1], "transaction 5: origin 4 (-1920, 0); complete permanently");
  EXPECT_EQ(step("transactions").size(), 5u);
  // With N = 1, the single line shown is the newest one, transaction 5.
  EXPECT_EQ(firstRecorded(step("transactions 1"), "the output").rfind("transaction 5: ", 0), 0u);
}

TEST_F(Commands, ShiftIsHeldAndReleased) {
  EXPECT_EQ(step("shift on"), std::vector<std::string>{"Shift is down"});
  // The flags are read back from the platform layer to show that the command changed the modifier
  // state, not just the console's answer.
  EXPECT_NE(platform::currentModifierFlags() & platform::ModifierFlag::shift, 0u);
  EXPECT_EQ(step("shift off"), std::vector<std::string>{"Shift is up"});
  EXPECT_EQ(platform::currentModifierFlags() & platform::ModifierFlag::shift, 0u);
}

TEST_F(Commands, BadCommandsPrintOneErrorAndChangeNothing) {
  // The state is captured before the bad commands, so the end of the test can show that none of
  // them changed the displays, the monitor or the settings.
  const auto displaysBefore = step("displays");
  const auto monitorBefore = step("monitor 2");
  const auto defaultsBefore = step("defaults");
  // Each pair is a command and the reason that refusal wraps into the expected error output. 1e999
  // is beyond the range of a double, 4294967296 is one more than the largest 32-bit unsigned
  // value, and 70000 is above the 0 to 65535 range named in its message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"frobnicate", "unknown command \"frobnicate\" (try help)"},
      {"@launchx shift on", "unknown command \"@launchx\" (try help)"},
      {"@launch shift on", "the app has already launched; @launch applies only to commands before it"},
      {"wait", "usage: wait SECONDS"},
      {"wait -1", "\"-1\" is not a number of seconds"},
      {"wait 1e999", "\"1e999\" is not a number of seconds"},
      {"wait 2s", "\"2s\" is not a number of seconds"},
      {"displays all", "displays takes no arguments"},
      {"monitor", "usage: monitor ID [set 0xCODE N]"},
      {"monitor 2 set 0x10", "usage: monitor ID [set 0xCODE N]"},
      {"monitor 9", noDefaultDisplay("9")},
      {"monitor two", "\"two\" is not a display ID"},
      {"monitor 1", "display 1 has no DDC/CI monitor"},
      {"monitor 2 get 0x10 5", "monitor ID takes set 0xCODE N, not \"get\""},
      {"monitor 2 set 10 5", "\"10\" is not a VCP code (0x00 to 0xFF)"},
      {"monitor 2 set 0x100 5", "\"0x100\" is not a VCP code (0x00 to 0xFF)"},
      {"monitor 2 set 0x10 70000", "\"70000\" is not a value (0 to 65535)"},
      {"monitor 2 set 0x10 -5", "\"-5\" is not a value (0 to 65535)"},
      {"monitor 2 set 0x62 5", "the monitor of display 2 has no setting 0x62"},
      {"bus", "usage: bus ID [N]"},
      {"bus 2 1 1", "usage: bus ID [N]"},
      {"bus 2 many", "\"many\" is not a number of transactions"},
      {"bus 99", noDefaultDisplay("99")},
      {"defaults a b",
       "usage: defaults [PREFIX] | write KEY -int|-float|-bool|-string VALUE | write KEY -array [TYPE VALUE]... | "
       "delete KEY"},
      {"defaults delete", "defaults delete needs KEY"},
      {"defaults delete noSuchSetting", "no setting \"noSuchSetting\""},
      {"screensaver", "usage: screensaver start|stop"},
      {"mirror 2", "usage: mirror ID MASTER|off"},
      {"mirror 2 2", "a display cannot mirror itself"},
      {"mirror 2 9", noDefaultDisplay("9")},
      {"main", "usage: main ID"},
      {"move 2 right", "usage: move ID SIDE ALIGN"},
      {"move 2 behind top", "the side must be left, right, above or below"},
      {"move 2 right left", "beside a display the alignment must be top, centre or bottom"},
      {"move 2 above top", "above or below a display the alignment must be left, centre or right"},
      {"move 1 right top", "display 1 is the main display; move another one beside it"},
      {"angle 2", "usage: angle ID DEGREES|off"},
      {"angle 9 45", noDefaultDisplay("9")},
      {"angle 2 slightly", "\"slightly\" is not an angle in degrees"},
      {"transactions 0", "\"0\" is not a number of transactions"},
      {"transactions 1 2", "usage: transactions [N]"},
      {"screensaver pause", "screensaver needs start or stop"},
      {"plug", "usage: plug NAME"},
      {"plug nothing", "the machine has no display named \"nothing\" (plug takes norvik27b, appledisplay)"},
      {"plug norvik27", "\"norvik27\" is plugged in already (display 2)"},
      {"unplug 4294967296", "\"4294967296\" is not a display ID"},
      {"unplug 7", noDefaultDisplay("7")},
      {"answer 1", "no alert is open"},
      {"shift", "usage: shift on|off"},
      {"shift maybe", "shift needs on or off"},
      {"quit now", "quit takes no arguments"},
  };
  for (auto& [command, why] : cases) EXPECT_EQ(step(command), refusal(command, why)) << command;
  EXPECT_EQ(step("displays"), displaysBefore);
  EXPECT_EQ(step("monitor 2"), monitorBefore);
  EXPECT_EQ(step("defaults"), defaultsBefore);
  // "quit now" is refused, so the console must not have been asked to quit.
  EXPECT_FALSE(console().quitRequested());
  // A comment line is accepted and prints nothing.
  EXPECT_TRUE(step("# only a comment").empty());
}

// The person's keyboard and mouse: each event is shown with where it ended.
TEST_F(Commands, KeysMediaKeysMouseShortcutsAndApplications) {
  // The command records the binding and answers it back in the same control+F2 form.
  EXPECT_EQ(step("shortcut brightnessUp control+F2"), std::vector<std::string>{"shortcut brightnessUp: control+F2"});
  EXPECT_EQ(platform::GlobalShortcuts::shortcut("brightnessUp"),
            (platform::Shortcut{120, platform::CarbonModifier::control}));
  int ran = 0;
  // The test adds its own key-down handler; ran counts how many times a key press reaches it.
  platform::GlobalShortcuts::onKeyDown("brightnessUp", [&] { ++ran; });
  // The app's keyboard holds a key-down and (the name repeats) a key-up handler too.
  EXPECT_EQ(step("key F2 control"), (std::vector<std::string>{"1.100 key down F2 control: hot key (2 handlers)",
                                                             "1.100 key up F2 control: hot key (1 handlers)"}));
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(step("key escape"), (std::vector<std::string>{"1.100 key down Escape: reached the app",
                                                         "1.100 key up Escape: reached the app",
                                                         "no shortcut is recorded for Escape"}));
  // The default machine repeats after 25 and then every 6 units of 15 ms.
  EXPECT_EQ(step("hold a 0.5 shift"), (std::vector<std::string>{"1.100 key down a shift: reached the app",
                                                                "1.475 key repeat a shift: reached the app",
                                                                "1.565 key repeat a shift: reached the app",
                                                                "1.600 key up a shift: reached the app",
                                                                "no shortcut is recorded for shift+a"}));
  // 25 units of 15 ms is 375 ms, so the first repeat comes at 1.100 + 0.375 = 1.475; 6 units is 90
  // ms, giving 1.565. The next repeat would be at 1.655, past the release at 1.100 + 0.5 = 1.600.
  // After the hold, the shift named in the command is up again.
  EXPECT_EQ(platform::currentModifierFlags() & platform::ModifierFlag::shift, 0u);
  // No display's volume is the system's output: the system keeps the mute key.
  EXPECT_EQ(step("media mute"),
            (std::vector<std::string>{"1.600 media down mute: handled by the system",
                                      "1.600 media up mute: handled by the system",
                                      "no display takes mute: the system keeps the key: the app's media-key tap lets "
                                      "it pass (the Keyboard pane's \"Apple keyboard audio keys:\" choice \"When there "
                                      "is at least one controllable display connected\" with \"Leave mute key under OS "
                                      "control\" off makes the tap take it)"}));
  // The console's point (y down from the main display's top) is AppKit's 950 up from its bottom.
  EXPECT_EQ(step("mouse 10 10"), std::vector<std::string>{"mouse 10 10 on display 1"});
  // The console's y of 10 from the top of the 960-point-high main display is 960 - 10 = 950 in the
  // bottom-up coordinates.
  EXPECT_EQ(platform::mouseLocation(), (platform::Point{10, 950}));
  // A point far left of every display is reported as outside the screens, not refused.
  EXPECT_EQ(step("mouse -9000 5"), std::vector<std::string>{"mouse -9000 5 outside the screens"});
  std::vector<std::string> apps;
  platform::NotificationCenter::workspaceCenter().addObserver("", [&](const platform::Notification& n) {
    // Each workspace notification is turned into its name and the application's bundle identifier;
    // a missing identifier becomes an empty string.
    apps.push_back(n.name + " " + platform::applicationOfNotification(n)->bundleIdentifier.value_or(""));
  });
  // Each answers what the workspace has now.
  EXPECT_EQ(step("app launch com.spotify.client"),
            std::vector<std::string>{"com.spotify.client is running as process 501"});
  EXPECT_EQ(step("app activate com.spotify.client"),
            std::vector<std::string>{"com.spotify.client is running as process 501, at the front"});
  EXPECT_EQ(step("app quit com.spotify.client"), std::vector<std::string>{"com.spotify.client is not running"});
  EXPECT_EQ(apps, (std::vector<std::string>{"NSWorkspaceDidLaunchApplicationNotification com.spotify.client",
                                            "NSWorkspaceDidActivateApplicationNotification com.spotify.client",
                                            "NSWorkspaceDidTerminateApplicationNotification com.spotify.client"}));
  // "none" clears the binding, so the shortcut lookup afterwards comes back empty.
  EXPECT_EQ(step("shortcut brightnessUp none").size(), 1u);
  EXPECT_FALSE(platform::GlobalShortcuts::shortcut("brightnessUp"));

  // Each of these input commands must answer with its refusal alone. The 3600-second cap also
  // catches 1e308, which is still a finite double.
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"key", "usage: key NAME [MODS]"},
      {"key F99", noKeyNamed("F99")},
      {"key F1 hyper", "\"hyper\" is not a list of modifiers (shift, control, option, command, fn)"},
      {"hold F1", "usage: hold NAME SECONDS [MODS]"},
      {"hold F1 -2", "\"-2\" is not a number of seconds"},
      {"hold F2 7200", "a key is held at most 3600 seconds, not 7200"},
      {"hold F2 1e308", "a key is held at most 3600 seconds, not 1e308"},
      {"shortcut nosuchshortcut control+F1", "no shortcut named \"nosuchshortcut\" (such as brightnessUp or mute)"},
      {"shortcut none control+F1", "no shortcut named \"none\" (such as brightnessUp or mute)"},
      {"mouse 1 y", "mouse needs X and Y as numbers"},
      {"shortcut mute control+", "\"control+\" is not a key with modifiers (control+F1)"},
      {"app open x", "usage: app launch|activate|quit BUNDLEID"},
      {"app quit org.videolan.vlc", "org.videolan.vlc is not running"},
  };
  for (auto& [command, why] : bad) EXPECT_EQ(step(command), refusal(command, why)) << command;
  // An unknown media key answers with two lines. Only the start of the first is checked, since it
  // goes on to list the media key names.
  auto media = step("media louder");
  ASSERT_EQ(media.size(), 2u);
  EXPECT_TRUE(media[0].starts_with("error: no media key named \"louder\" (volumeUp, volumeDown, brightnessUp"));
}

// Held media keys go through the app's tap; osd shows the bezels and the app's own windows.
TEST_F(Commands, HeldMediaKeysAndTheOnScreenDisplay) {
  // Nothing has shown a bezel since boot.
  EXPECT_EQ(step("osd"), std::vector<std::string>{"no bezels"});
  // The pointer starts on the laptop's display: the key steps it twice, a bezel each.
  EXPECT_EQ(step("hold brightnessUp 0.4"), (std::vector<std::string>{"1.100 media down brightnessUp: swallowed by tap 1",
                                                                     "1.475 media repeat brightnessUp: swallowed by tap 1",
                                                                     "1.500 media up brightnessUp: swallowed by tap 1"}));
  // Held for 0.4 s from 1.100, the key repeats once at 1.475 and is released at 1.500. The down
  // and the repeat each step the brightness and each shows its own bezel, 400 of 6400 apart.
  EXPECT_EQ(step("osd"), (std::vector<std::string>{"bezel display 1 brightness 5600/6400",
                                                   "bezel display 1 brightness 6000/6400"}));
  // A bezel is shown directly through NativeOSD for display 2 with text, so the icon and text
  // windows it opens can be matched against the windows listing.
  orvane::NativeOSD::show({.displayID = 2, .control = orvane::Control::contrast, .value = 32, .text = "1920x1080"});
  // "osd 1" lists only the newest bezel, followed by its two windows.
  auto lines = step("osd 1");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "bezel display 2 none 3200/6400");
  // Each window's frame as windows prints it, to the same fraction of a point.
  const auto windows = step("windows");
  // frameOf keeps everything from "frame=" on. sameFrame looks for that text right after the
  // shielding window level in some windows line, so each bezel window must be listed at that level
  // with an identical frame.
  auto frameOf = [&](const std::string& line) { return line.substr(line.find(" frame=") + 1); };
  auto sameFrame = [&](const std::string& line) {
    const std::string frame = frameOf(line);
    return std::any_of(windows.begin(), windows.end(), [&](const std::string& w) {
      return w.find(" level=" + std::to_string(platform::shieldingWindowLevel()) + " " + frame + " ") != std::string::npos;
    });
  };
  EXPECT_EQ(lines[1], "icon window display 2 circle.righthalf.fill frame=2436,765.5,121,121");
  EXPECT_TRUE(lines[2].starts_with("text window display 2 \"1920x1080\" frame=")) << lines[2];
  EXPECT_TRUE(sameFrame(lines[1])) << lines[1] << "\n" << ::testing::PrintToString(windows);
  EXPECT_TRUE(sameFrame(lines[2])) << lines[2] << "\n" << ::testing::PrintToString(windows);
  // A count of zero bezels is refused.
  EXPECT_EQ(step("osd 0"), refusal("osd 0", "\"0\" is not a number of bezels"));
  // hold takes both keys and media keys, so its error names both kinds.
  EXPECT_EQ(step("hold louder 1"), refusal("hold louder 1", "no key or media key named \"louder\""));
}

TEST_F(Commands, HelpGroupsEveryCommandOfTheTableByArea) {
  const auto lines = step("help");
  // The area titles in their order, and no command left out of every area.
  std::vector<std::string> titles;
  // A title is an unindented line ending in a colon; the commands are indented beneath it.
  for (const auto& line : lines)
    if (!line.starts_with(" ") && line.ends_with(":")) titles.push_back(line);
  EXPECT_EQ(titles, (std::vector<std::string>{"console:", "displays:", "monitors:", "input:", "windows and menus:",
                                              "settings:", "system events:"}));
  // Each command of the table once, indented under an area, with its help text.
  const auto& table = orvane::console::commandTable();
  for (const auto& command : table) {
    const std::string name(command.name);
    // Matching the name followed by a space or a colon keeps a command from also counting lines of
    // another command whose name begins the same way.
    const auto listed = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.starts_with("  " + name + " ") || line.starts_with("  " + name + ":");
    });
    EXPECT_EQ(listed, 1) << name;
  }
  // The number of indented lines must equal the table size, so help prints nothing indented beyond
  // one line per command.
  EXPECT_EQ(static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                   [](const std::string& l) { return l.starts_with("  "); })),
            table.size());
  // A few commands under the area a person looks for them in.
  auto areaOf = [&](const std::string& usageStart) {
    std::string area;
    for (const auto& line : lines) {
      if (!line.starts_with(" ") && line.ends_with(":")) area = line;
      if (line.starts_with("  " + usageStart)) return area;
    }
    return std::string("(missing)");
  };
  EXPECT_EQ(areaOf("info:"), "console:");
  EXPECT_EQ(areaOf("state:"), "console:");
  EXPECT_EQ(areaOf("bus ID [N]:"), "monitors:");
  EXPECT_EQ(areaOf("mirror ID MASTER|off:"), "displays:");
  EXPECT_EQ(areaOf("media KEY [MODS]:"), "input:");
  EXPECT_EQ(areaOf("answer N [TEXT ...]:"), "windows and menus:");
  EXPECT_EQ(areaOf("defaults "), "settings:");
  EXPECT_EQ(areaOf("screensaver start|stop:"), "system events:");
  EXPECT_TRUE(lines.back().starts_with("@launch COMMAND:"));
}

TEST_F(Commands, TheArgumentCountComesFromTheTable) {
  for (const auto& command : orvane::console::commandTable()) {
    // Commands that take no arguments are skipped, because their refusal reads "takes no
    // arguments" instead of giving the usage line.
    if (command.maxArguments == 0) continue;
    std::string line(command.name);
    // The loop runs maxArguments + 1 times, adding one argument too many, so each command must
    // answer with the usage built from the table's arguments text.
    for (std::size_t i = 0; i <= command.maxArguments; ++i) line += " 1";
    const std::string expected = "error: usage: " + std::string(command.name) + " " + std::string(command.arguments);
    EXPECT_EQ(step(line), std::vector<std::string>{expected}) << line;
  }
}

}  // namespace
}  // namespace orvane_test

namespace orvane_test {
namespace {

// It boots the same way as Commands; these tests read the app's devices and controllers through
// the console.
class DeviceCommands : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

TEST_F(DeviceCommands, DevicesListEachControlWithItsBackEndAndValue) {
  auto lines = step("devices");
  auto at = std::find(lines.begin(), lines.end(),
                      "device 2 Display \"Norvik 27Q\" id=2 prefsId=@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-");
  ASSERT_NE(at, lines.end());
  // The line two after display 2's device line must be its hardware brightness control; the bounds
  // check keeps the dereference within the output.
  ASSERT_NE(at + 2, lines.end());
  EXPECT_EQ(*(at + 2), "  control hardwareBrightness DDC value=1.000");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  control hardwareContrast DDC value=0.750"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "  control mute DDC value=off"), lines.end());
  // The built-in panel has no DDC controller.
  auto builtIn = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("device 1 "); });
  ASSERT_NE(builtIn, lines.end());
  ASSERT_NE(builtIn + 1, lines.end());
  // The line that follows the built-in display's device line must not be a DDC control.
  EXPECT_FALSE((builtIn + 1)->find("control") != std::string::npos && (builtIn + 1)->find(" DDC ") != std::string::npos);
}

TEST_F(DeviceCommands, GammaWindowsAndTheOverlayAlphaShowWhatTheColourControllersDid) {
  const std::string ramp =
      "samples=0.000,0.067,0.133,0.200,0.267,0.333,0.400,0.467,0.533,0.600,0.667,0.733,0.800,0.867,0.933,1.000";
  // There are 16 samples spaced 1/15 apart, so the second one is 0.067. An untouched ramp peaks at
  // 1.000 on all three channels.
  EXPECT_EQ(step("gamma 2"),
            (std::vector<std::string>{"red peak=1.000 " + ramp, "green peak=1.000 " + ramp, "blue peak=1.000 " + ramp}));
  auto windows = step("windows");
  ASSERT_EQ(windows.size(), 1u);
  // Right after boot, the only window is the colour enforcer window, a single point at level 1000
  // that is almost transparent.
  EXPECT_NE(windows[0].find(" \"Color Enforcer Window\" kind=window level=1000 frame=0,959,1,1 alpha=0.003 visible"),
            std::string::npos)
      << windows[0];

  // The colour controller dims display 2 to half; display 3 is dimmed by an overlay instead.
  auto norvik = knownDisplay(2);
  // required stops the test if display 2 has no colour controller. The instant transition makes
  // the gamma change readable at once, so the red peak drops to 0.500.
  required(orvane::colorController(*norvik), "colour controller of display 2", {})->setValue(orvane::Control::softwareBrightness, orvane::ControlInput(0.5f),
                                                                                            orvane::Controller::Transition::instant);
  EXPECT_EQ(firstRecorded(step("gamma 2"), "the output").substr(0, 15), "red peak=0.500 ");
  auto helmar = knownDisplay(3);
  // With colour manipulation disabled in display 3's prefs, setupControllers rebuilds its
  // controllers, so an overlay controller handles softwareBrightness instead of gamma.
  orvane::prefs().set(helmar->prefsKey(orvane::PrefKey::disableColorManipulation), true);
  helmar->setupControllers();
  required(orvane::overlayController(*helmar), "overlay controller of display 3", {})->setValue(orvane::Control::softwareBrightness, orvane::ControlInput(0.25f),
                                                                                               orvane::Controller::Transition::instant);
  auto displays = step("displays");
  ASSERT_GE(displays.size(), 3u);
  // Entries 1 and 2 of the listing are displays 2 and 3. Brightness 0.25 shows as overlay 0.750 on
  // display 3, while display 2, dimmed through gamma, has no overlay field.
  EXPECT_NE(displays[2].find(" overlay=0.750"), std::string::npos) << displays[2];
  EXPECT_EQ(displays[1].find(" overlay="), std::string::npos);
  // The overlay adds one window to the colour enforcer window.
  EXPECT_EQ(step("windows").size(), 2u);
  // An ID with no display still gets an answer, not silence.
  EXPECT_FALSE(step("gamma 9").empty());
}

TEST_F(DeviceCommands, CombinedBrightnessShowsBothHalvesAndNightShiftItsState) {
  auto lines = step("devices");
  // The combined control reports its own value next to the software and hardware values it is made
  // of.
  EXPECT_TRUE(contains(lines, "  control combinedBrightness Combined value=0.798 software=1.000 hardware=0.750"));
  EXPECT_TRUE(contains(lines, "  control underscan Underscan value=10000.000"));
  // nightshift answers two lines: Night Shift's strength and state, then True Tone's state and
  // availability.
  EXPECT_EQ(step("nightshift"),
            (std::vector<std::string>{"nightshift strength=0.500 enabled=no", "truetone enabled=yes available=yes"}));
}

}  // namespace
}  // namespace orvane_test
