/*
 * Drives the keyboard's one-shot commands end to end on a simulated machine booted from
 * machines/default.json. The commands covered are DDC input selection, backlight and power,
 * rotation, main display, HDR, resolution, stream and picture-in-picture windows, virtual
 * displays, night shift, true tone, controller reset and quit. Each test calls launch() first,
 * then triggers a command through a named Keyboard method or through perform() with a
 * ShortcutName. Results are read from the simulator's I2C traces, configuration transaction log,
 * window list and OSD shows, and from the app log after markLog(). Trace sizes and log sizes are
 * captured before a command, so only what that command produced is compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/graphics/screens.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/monitor.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/window.h"
#include "support/ddc_wire.h"
#include "platform/widgets/menu_item.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"
#include "virtual/stream_view_controller.h"
#include "support/lookups.h"
#include "support/results.h"
#include "virtual/stream_windows.h"

namespace orvane_test {
namespace {

namespace sim = platform::sim;
using orvane::PrefKey;

// machines/default.json: the built-in display, two DDC monitors (the 27" one
// with HDR) and a television without DDC.
enum : std::uint32_t { kBuiltIn = 1, kNorvik = 2, kHelmar = 3, kTevra = 4 };

// SetUp only boots the machine file; the app is started by launch(), so each test begins with
// launch() before touching displays or the keyboard.
class OneShotTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  }
  // Each DDC write goes out once (not in the default two cycles), so the bus shows one request per write.
  void launch() {
    // The one-cycle setting is applied only after launchApp. Any DDC traffic during launch is
    // therefore left out by capturing trace sizes after this call.
    launchApp(2.0);
    for (auto id : {kNorvik, kHelmar}) setFor(*display(id), PrefKey::ddcWriteNumOfCycles, platform::Value(1));
  }
  orvane::Keyboard& keyboard() { return *orvane::app->keyboard; }
  // setApp writes an app-wide key, while setFor writes the same PrefKey scoped to one display
  // through that display's prefsKey.
  static void setApp(PrefKey key, platform::Value value) {
    orvane::prefs().set(orvane::prefsKey(key), std::move(value));
  }
  static void setFor(const orvane::Display& d, PrefKey key, platform::Value value) {
    orvane::prefs().set(d.prefsKey(key), std::move(value));
  }
  // Number of I2C entries logged so far for a display. Tests pass it to setsOnBus as a starting
  // offset so that only later writes count.
  static std::size_t traceSize(std::uint32_t id) { return sim::i2cTraceOf(id).size(); }
  // The symbols of the visible OSD icon windows.
  static std::vector<std::string> iconsShown() {
    std::vector<std::string> out;
    // Only visible windows at the shielding level whose content is an ImageView holding an image
    // are counted. Text OSD windows are skipped, and the result is empty when no icon is up.
    for (auto& w : sim::openWindows())
      if (w->isVisible() && w->level == platform::WindowLevel::shielding)
        if (auto image = std::dynamic_pointer_cast<platform::ImageView>(w->contentView()); image && image->image)
          out.push_back(image->image->name);
    return out;
  }
  // Reads the simulated system display rather than the app's Display object, so it reflects the
  // rotation that was actually applied.
  static int rotation(std::uint32_t id) { return systemDisplay(id).rotation; }
};

TEST_F(OneShotTest, InputSelectionWritesTheStoredInputToEveryTargetsMonitor) {
  launch();
  // With the control target set to 9, the command reaches both DDC monitors. The display itself
  // comes from neither the pointer nor a stored display.
  setApp(PrefKey::videoKeyboardControlTarget, platform::Value(9));
  setApp(PrefKey::ddcInput2KeyboardValue, platform::Value(15));
  const auto norvik = traceSize(kNorvik), helmar = traceSize(kHelmar);
  markLog();
  // 0x60 is the MCCS input-source code. Since launch() set one write cycle, each selection adds
  // exactly one 15 to each monitor's list.
  keyboard().perform(orvane::ShortcutName::ddcInput2, orvane::StepSource::repeatLoop);
  EXPECT_TRUE(loggedContains("ddcInput 2 was pressed for display  input source 15 "));
  EXPECT_EQ(setsOnBus(kNorvik, 0x60, norvik), (std::vector<int>{15}));
  EXPECT_EQ(setsOnBus(kHelmar, 0x60, helmar), (std::vector<int>{15}));

  // A monitor whose input control is marked unavailable is skipped; a
  // configured display is the only one written to.
  auto ddc = orvane::ddcController(*display(kHelmar));
  ASSERT_TRUE(ddc);
  // The unavailable flag is keyed by the DDC controller's own key for the input-source control.
  // The next selection therefore writes only to the 27-inch monitor's neighbour, giving {15, 15}
  // versus {15}.
  orvane::prefs().set(orvane::prefsKey(PrefKey::ddcControlIsUnavailable, ddc->prefsKey(orvane::Control::hardwareInputSource)),
                      platform::Value(true));
  keyboard().selectDDCInput(2);
  EXPECT_EQ(setsOnBus(kNorvik, 0x60, norvik), (std::vector<int>{15, 15}));
  EXPECT_EQ(setsOnBus(kHelmar, 0x60, helmar), (std::vector<int>{15}));
  // Input 3 is bound to one display's prefsId, while the target is 0 and the pointer is on the
  // built-in display. The write still lands on that bound monitor as 17.
  setApp(PrefKey::ddcInput3KeyboardDisplayPrefsId, platform::Value(display(kNorvik)->prefsId()));
  setApp(PrefKey::ddcInput3KeyboardValue, platform::Value(17));
  setApp(PrefKey::videoKeyboardControlTarget, platform::Value(0));
  pointAt(kBuiltIn);
  keyboard().selectDDCInput(3);
  EXPECT_EQ(setsOnBus(kNorvik, 0x60, norvik), (std::vector<int>{15, 15, 17}));

  // A value that does not fit in 16 bits is refused before the wire.
  setApp(PrefKey::ddcInput3KeyboardValue, platform::Value(70000));
  markLog();
  keyboard().selectDDCInput(3);
  // The requested number still appears in the log, but 70000 exceeds 65535. The bus list is
  // unchanged from the previous step.
  EXPECT_TRUE(loggedContains("input source 70000 "));
  EXPECT_TRUE(loggedContains("outside 0...65535, nothing is sent"));
  EXPECT_EQ(setsOnBus(kNorvik, 0x60, norvik), (std::vector<int>{15, 15, 17}));
}

TEST_F(OneShotTest, PowerAndBacklightActOnTheMonitorUnderThePointer) {
  launch();
  pointAt(kNorvik);
  const auto from = traceSize(kNorvik);
  markLog();
  keyboard().setBacklight(true);  // already on: force is false, nothing is sent
  advance(0.5);
  EXPECT_TRUE(setsOnBus(kNorvik, 0xD6, from).empty());
  // 0xD6 is the MCCS power-mode code. backlightOff writes 4 here, and powerOff later writes 5.
  keyboard().perform(orvane::ShortcutName::backlightOff, orvane::StepSource::repeatLoop);
  advance(0.5);
  EXPECT_EQ(setsOnBus(kNorvik, 0xD6, from), (std::vector<int>{4}));
  // The backlight is already off after the previous command, so asking for off again adds no write
  // and the list stays {4}.
  keyboard().setBacklight(false);
  advance(0.5);
  EXPECT_EQ(setsOnBus(kNorvik, 0xD6, from), (std::vector<int>{4}));
  keyboard().powerOff();
  advance(0.5);
  EXPECT_EQ(setsOnBus(kNorvik, 0xD6, from), (std::vector<int>{4, 5}));
  // loggedInOrder checks that both registration lines appear since markLog, backlight before
  // powerOff.
  EXPECT_TRUE(loggedInOrder({"backlight keyboard event registered ", "powerOff keyboard event registered "}));

  // The television has no DDC: only the log line.
  pointAt(kTevra);
  markLog();
  // The command is still registered in the log; the test expects nothing beyond that line for a
  // display without DDC.
  keyboard().powerOff();
  EXPECT_TRUE(loggedContains("powerOff keyboard event registered "));
}

TEST_F(OneShotTest, RotationMainDisplayAndHDR) {
  launch();
  pointAt(kNorvik);
  // rotate(90) on a display already at 90 leaves it there. Once isRotationShortcutAsToggle is set,
  // the same shortcut returns it to 0.
  keyboard().rotate(90);
  EXPECT_EQ(rotation(kNorvik), 90);
  keyboard().rotate(90);
  EXPECT_EQ(rotation(kNorvik), 90) << "without the toggle setting it stays";
  setApp(PrefKey::isRotationShortcutAsToggle, platform::Value(true));
  keyboard().perform(orvane::ShortcutName::rotate90, orvane::StepSource::repeatLoop);
  EXPECT_EQ(rotation(kNorvik), 0);
  advance(2.0);

  // The built-in display with the shortcut limited to external displays: nothing after the log.
  pointAt(kBuiltIn);
  // Orientation is made changeable on the built-in display, so the external-only setting is the
  // only thing that can block this rotation.
  display(kBuiltIn)->canChangeOrientation = true;
  setApp(PrefKey::isRotationShortcutExternalOnly, platform::Value(true));
  markLog();
  keyboard().rotate(180);
  EXPECT_TRUE(loggedContains("rotate keyboard event registered "));
  // No log line containing "Orientation" means the command stopped right after registering.
  EXPECT_FALSE(loggedContains("Orientation"));
  EXPECT_EQ(rotation(kBuiltIn), 0);

  // A pending reconfiguration: guarded commands do nothing, not even log.
  pointAt(kHelmar);
  // Any value in the reconfiguration token makes setMainScreen and rotate return before their log
  // line. It is reset afterwards so the later commands run.
  orvane::app->displayReconfigurationToken->value = 99;
  markLog();
  keyboard().setMainScreen();
  keyboard().rotate(270);
  EXPECT_FALSE(loggedContains("keyboard event registered"));
  EXPECT_EQ(rotation(kHelmar), 0);
  orvane::app->displayReconfigurationToken->value.reset();

  keyboard().setMainScreen();
  EXPECT_TRUE(systemDisplay(kHelmar).main);
  advance(2.0);

  // HDR on a non-Apple display flips its state.
  pointAt(kNorvik);
  // Each toggleHDR call flips the monitor's HDR state, so two calls bring it back to off.
  keyboard().toggleHDR();
  EXPECT_TRUE(systemDisplay(kNorvik).hdrEnabled);
  keyboard().toggleHDR();
  EXPECT_FALSE(systemDisplay(kNorvik).hdrEnabled);
}

TEST_F(OneShotTest, ResolutionCommandsSwitchOnlyToAMatchingMode) {
  launch();
  pointAt(kNorvik);
  auto d = display(kNorvik);
  // Counts configuration transactions in the simulator. An unchanged count proves that a command
  // made no mode switch.
  const auto transactions = [] { return sim::transactionLog().size(); };
  keyboard().resolutionNative();
  // The native command picks the native reference mode, 3840 wide here. resolutionPrevious then
  // goes back to the 1920-wide HiDPI mode.
  EXPECT_EQ(d->resolutionModeNumber, d->referenceModes.nativeResolutionModeNumber);
  EXPECT_EQ(d->currentMode.width, 3840u);
  advance(2.0);
  keyboard().resolutionPrevious();
  EXPECT_EQ(d->currentMode.width, 1920u);
  EXPECT_TRUE(d->currentMode.isHiDPI);
  advance(2.0);

  // Favourite 3 is stored but matches no mode; favourite 1 does.
  orvane::DisplayResolutionFavorite unmatched;
  // A favourite with only width 1234 set matches none of the monitor's modes, so
  // resolutionFavorite(3) makes no transaction.
  unmatched.resolution.width = 1234;
  d->resolutionFavorites[3] = unmatched;
  orvane::DisplayResolutionFavorite matched;
  matched.actionableDisplayNumber = 4;  // 2560x1440 HiDPI
  d->resolutionFavorites[1] = matched;
  auto before = transactions();
  keyboard().resolutionFavorite(3);
  EXPECT_EQ(transactions(), before);
  markLog();
  // The matching favourite switches with exactly one transaction. The log shows the global
  // coordinate space being recomputed after the registration line.
  keyboard().perform(orvane::ShortcutName::resolutionFavorite1, orvane::StepSource::repeatLoop);
  EXPECT_EQ(transactions(), before + 1);
  EXPECT_EQ(d->currentMode.width, 2560u);
  EXPECT_TRUE(loggedInOrder({"resolutionFavorite keyboard event registered ", "Global display coordinate space size is "}));
  advance(2.0);

  // The default and the native HiDPI size (half of 3840x2160 is 1920x1080 HiDPI).
  keyboard().resolutionNativeHiDPI();
  EXPECT_EQ(d->currentMode.width, 1920u);
  EXPECT_TRUE(d->currentMode.isHiDPI);
  advance(2.0);
  // The television at 50 Hz: its half-size HiDPI mode runs at 60 Hz only.
  pointAt(kTevra);
  // Puts the television on its 50 Hz mode. Its native HiDPI mode exists at 60 Hz only, so
  // resolutionNativeHiDPI finds no match and makes no transaction.
  display(kTevra)->setResolution(2);
  advance(2.0);
  before = transactions();
  keyboard().resolutionNativeHiDPI();
  EXPECT_EQ(transactions(), before);
}

TEST_F(OneShotTest, StreamWindowsPauseHideStopAndThePipWindowStartsAndStops) {
  launch();
  // With nothing remembered and no virtual display, the first press opens a picture-in-picture
  // window on the 24-inch monitor and starts one stream for it.
  keyboard().startStopPIPWindow();
  auto norvik = display(kNorvik);
  ASSERT_TRUE(streamWindows(*norvik).pipWindow) << "no virtual display: the first display that is not the main one";
  EXPECT_TRUE(streamWindows(*norvik).pipWindow->isVisible());
  EXPECT_EQ(sim::runningStreamCount(kNorvik), 1);
  keyboard().startStopPIPWindow();
  EXPECT_FALSE(streamWindows(*norvik).pipWindow);
  EXPECT_EQ(sim::runningStreamCount(kNorvik), 0);
  // Stopping stores that display's prefsId under lastStartStopPIPDisplayPrefsId, which later
  // presses consult first.
  EXPECT_EQ(orvane::prefs().stringForKey(orvane::prefsKey(PrefKey::lastStartStopPIPDisplayPrefsId)), norvik->prefsId());

  // A running picture-in-picture stream pauses and a paused full-screen stream resumes in one press.
  streamWindows(*norvik).showPipWindow();
  // Makes a borderless 100x100 window, ordered front only when visible is true, so a test can
  // stage shown and hidden full-screen windows.
  auto window = [](bool visible) {
    auto w = platform::Window::create(platform::makeRect(0, 0, 100, 100), platform::WindowStyle::borderless);
    if (visible) w->orderFront();
    return w;
  };
  streamWindows(*norvik).fullScreenWindow = window(true);
  // A paused view controller is put on a visible full-screen window, while the picture-in-picture
  // stream is running. One togglePauseStreaming call must flip both.
  auto paused = std::make_shared<orvane::StreamViewController>();
  paused->isPaused = true;
  streamWindows(*norvik).fullScreenWindow->setContentViewController(paused);
  auto helmar = display(kHelmar);
  // The 27-inch monitor's full-screen window is never ordered front. toggleHideAllStreaming then
  // shows it while hiding the visible one.
  streamWindows(*helmar).fullScreenWindow = window(false);
  keyboard().togglePauseStreaming();
  EXPECT_TRUE(
      required(orvane::streamViewController(streamWindows(*norvik).pipWindow), "picture in picture", {})->isPaused);
  EXPECT_FALSE(paused->isPaused);

  keyboard().toggleHideAllStreaming();
  EXPECT_FALSE(streamWindows(*norvik).fullScreenWindow->isVisible());
  EXPECT_TRUE(streamWindows(*helmar).fullScreenWindow->isVisible());

  // stopAllStreaming clears both full-screen windows but keeps the picture-in-picture window.
  keyboard().stopAllStreaming();
  EXPECT_FALSE(streamWindows(*norvik).fullScreenWindow);
  EXPECT_FALSE(streamWindows(*helmar).fullScreenWindow);
  EXPECT_TRUE(streamWindows(*norvik).pipWindow) << "stopping the streams leaves the picture-in-picture window";

  markLog();
  // logged() must equal exactly the registration line, so this command adds no other log output in
  // this setup.
  keyboard().perform(orvane::ShortcutName::connectAllDisplays, orvane::StepSource::repeatLoop);
  EXPECT_EQ(logged(), (std::vector<std::string>{"connectAllDisplays keyboard event registered "}));
}

// The display whose picture-in-picture window the shortcut starts or stops:
// the one it remembers; else, among the displays with a window, a virtual one,
// then one that is not the main display, then any; else the first virtual
// display, then the first that is not the main display, then the first.
// Each row starts with no window but its own; the chosen display's window
// flips, no other, and the shortcut remembers that display.
TEST_F(OneShotTest, ThePipShortcutChoosesItsDisplayAndRemembersIt) {
  launch();
  // Adds a named dummy, giving a virtual display whose ID is read back as kSide.
  auto dummy = connectNamedDummy("Side");
  ASSERT_TRUE(dummy);
  const std::uint32_t kSide = dummy->virtualDisplay->displayID();
  ASSERT_TRUE(display(kSide)->isDummy);
  const std::string remembered = orvane::prefsKey(PrefKey::lastStartStopPIPDisplayPrefsId);
  using Ids = std::vector<std::uint32_t>;
  // Identifiers of the displays that currently have a picture-in-picture window, in allDisplays()
  // order, matching how the expected list is built.
  auto withWindows = [] {
    Ids out;
    for (const auto& d : orvane::allDisplays())
      if (orvane::pipWindowOf(*d)) out.push_back(d->identifier);
    return out;
  };
  struct Case {
    const char* what;
    std::optional<std::uint32_t> remembered;  // none: nothing stored; 0: the prefsId of no display
    Ids windows;                              // the displays with a window before the press
    std::uint32_t chosen;
  };
  // Each case removes every window, opens the listed ones, then stores, removes or mismatches the
  // remembered prefsId before a single press.
  auto run = [&](const Case& c) {
    SCOPED_TRACE(c.what);
    for (const auto& d : orvane::allDisplays())
      if (orvane::pipWindowOf(*d)) orvane::streamWindows(*d).destroyPipWindow();
    for (std::uint32_t id : c.windows) orvane::streamWindows(*display(id)).showPipWindow();
    if (!c.remembered)
      orvane::prefs().remove(remembered);
    else
      orvane::prefs().set(remembered, *c.remembered ? display(*c.remembered)->prefsId() : std::string("@1:nobody-"));
    keyboard().startStopPIPWindow();
    // A display keeps its window state unless it is the chosen one, which flips. For windows
    // {kSide, kHelmar} with the 27-inch monitor chosen, only kSide is expected afterwards.
    Ids expected;
    for (const auto& d : orvane::allDisplays()) {
      const bool had = std::find(c.windows.begin(), c.windows.end(), d->identifier) != c.windows.end();
      if (had != (d->identifier == c.chosen)) expected.push_back(d->identifier);
    }
    EXPECT_EQ(withWindows(), expected);
    EXPECT_EQ(orvane::prefs().stringForKey(remembered), display(c.chosen)->prefsId());
  };
  const Case cases[] = {
      {"the remembered display", kHelmar, {}, kHelmar},
      {"the remembered display before one with a window", kHelmar, {kNorvik}, kHelmar},
      {"the remembered display's own window stops", kHelmar, {kSide, kHelmar}, kHelmar},
      {"a remembered display that is not there: a virtual display's window", 0, {kNorvik, kSide}, kSide},
      {"nothing remembered: a virtual display's window", std::nullopt, {kNorvik, kSide}, kSide},
      {"windows on real displays: the first not main", std::nullopt, {kBuiltIn, kHelmar, kTevra}, kHelmar},
      {"a window on the main display alone", std::nullopt, {kBuiltIn}, kBuiltIn},
      {"no window: the first virtual display", std::nullopt, {}, kSide},
  };
  for (const auto& c : cases) run(c);

  // The menu's start and stop items change what the shortcut remembers.
  auto sendToDelegate = [](const std::string& selector, std::int64_t tag) {
    auto item = platform::MenuItem::make("", selector);
    item->tag = tag;
    auto application = platform::Application::shared();
    ASSERT_TRUE(application->sendAction(selector, application->delegate(), item.get())) << selector;
  };
  orvane::streamWindows(*display(kHelmar)).showPipWindow();
  // The destroy item for one display and the show item for another each leave their own display as
  // the remembered one.
  sendToDelegate("destroyDisplayPipWindow:", display(kHelmar)->tagNumber);
  EXPECT_EQ(orvane::prefs().stringForKey(remembered), display(kHelmar)->prefsId());
  sendToDelegate("showDisplayPipWindow:", display(kTevra)->tagNumber);
  EXPECT_EQ(orvane::prefs().stringForKey(remembered), display(kTevra)->prefsId());

  // Without the virtual display, the first display that is not the main one.
  dummy->disconnect();
  // forcedPass and advance let the app process the disconnect; the ASSERT confirms the virtual
  // display is gone before the next case.
  forcedPass();
  advance(1.0);
  ASSERT_FALSE(orvane::displayWithID(kSide));
  run({"no window, no virtual display: the first not main", std::nullopt, {}, kNorvik});
  // The monitors and the television unplugged are remembered, not present: the main display alone is left.
  for (std::uint32_t id : {kNorvik, kHelmar, kTevra}) {
    ASSERT_TRUE(orvane_test::succeeded(sim::unplugDisplay(id)));
  }
  advance(1.5);
  // IncludeMementos::yes still finds the unplugged television. Storing its prefsId checks that a
  // remembered display that is absent is skipped for the built-in one.
  auto television = required(orvane::displayWithID(kTevra, orvane::IncludeMementos::yes), "the remembered television",
                             describeDevices);
  orvane::prefs().set(remembered, television->prefsId());
  keyboard().startStopPIPWindow();
  EXPECT_TRUE(orvane::pipWindowOf(*display(kBuiltIn))) << "a remembered display that is gone is passed over";
  EXPECT_EQ(orvane::prefs().stringForKey(remembered), display(kBuiltIn)->prefsId());
}

TEST_F(OneShotTest, VirtualDisplaysConnectAndDisconnectUnlessTheirAssociationIsEnforced) {
  // Two virtual displays kept in the settings, connected in an earlier run:
  // 7001 free, 7002 associated with the 27" monitor.
  platform::Array serials{platform::Value(7001), platform::Value(7002)};
  // Both serials are marked connected and ever connected before launch, so startup brings both
  // virtual displays up.
  setApp(PrefKey::dummySerialList, platform::Value(serials));
  for (std::uint32_t serial : {7001u, 7002u})
    for (auto key : {PrefKey::isConnected, PrefKey::wasEverConnected})
      orvane::prefs().set(orvane::dummyPrefsKey(key, serial), platform::Value(true));
  // 7002's association is stored as a display prefsId string; the test names it the associated
  // dummy.
  orvane::prefs().set(orvane::dummyPrefsKey(PrefKey::associatedDisplayPrefsId, 7002),
                      platform::Value(std::string("@1:Quillet.Display:9C2B6A61-0F3C-4E5A-8D21-5E7B7C1A2701-")));
  launch();
  auto dummies = orvane::allDummies();
  ASSERT_EQ(dummies.size(), 2u);
  // The test takes the first dummy as 7001 and the second as 7002, matching the serial list order.
  auto free = dummies[0], associated = dummies[1];
  ASSERT_TRUE(free->virtualDisplay && associated->virtualDisplay);
  // The window server's virtual displays, by the serial each was made for.
  auto systemDisplayOf = [](std::uint32_t serial) -> platform::DisplayID {
    for (const auto& v : sim::virtualDisplays())
      if (v.serial == serial && v.online) return v.id;
    return platform::kNoDisplay;
  };

  // Disconnecting all removes the free dummy's virtual display, its isConnected flag and its
  // system display. The associated one stays connected.
  keyboard().disconnectAllDummies();
  EXPECT_FALSE(free->virtualDisplay);
  EXPECT_FALSE(free->prefsBool(PrefKey::isConnected));
  EXPECT_EQ(systemDisplayOf(7001), platform::kNoDisplay);
  EXPECT_TRUE(associated->virtualDisplay) << "its connection follows the associated display";
  keyboard().connectAllDummies();
  EXPECT_TRUE(free->virtualDisplay);
  EXPECT_NE(systemDisplayOf(7001), platform::kNoDisplay);
  forcedPass();
  advance(1.0);

  // With the pointer on the associated dummy's display: disconnect refuses, reconnect cycles.
  ASSERT_TRUE(display(associated->virtualDisplay->displayID()));
  // With the pointer on the associated dummy's display, disconnectDummyWithMouse leaves its system
  // display unchanged. Reconnect gives it a new, non-empty ID.
  pointAt(associated->virtualDisplay->displayID());
  const auto before = systemDisplayOf(7002);
  keyboard().disconnectDummyWithMouse();
  EXPECT_EQ(systemDisplayOf(7002), before);
  keyboard().reconnectDummyWithMouse();
  EXPECT_NE(systemDisplayOf(7002), before) << "made again";
  EXPECT_NE(systemDisplayOf(7002), platform::kNoDisplay);
  // Turning off enforcement for the associated dummy lets the next disconnect with the mouse
  // remove it.
  orvane::prefs().set(associated->prefsKey(PrefKey::isDisableEnforceAssociatedConnect), platform::Value(true));
  forcedPass();  // the registry learns the reconnected display's new number
  advance(1.0);
  pointAt(associated->virtualDisplay->displayID());
  keyboard().disconnectDummyWithMouse();
  EXPECT_FALSE(associated->virtualDisplay);
  EXPECT_EQ(systemDisplayOf(7002), platform::kNoDisplay);

  const auto freeBefore = systemDisplayOf(7001);
  // Only dummies still connected are cycled: 7001 gets a new ID while 7002 stays absent.
  keyboard().reconnectConnectedDummies();
  EXPECT_NE(systemDisplayOf(7001), freeBefore) << "the connected one cycles";
  EXPECT_NE(systemDisplayOf(7001), platform::kNoDisplay);
  EXPECT_EQ(systemDisplayOf(7002), platform::kNoDisplay) << "the disconnected one stays so";
}

TEST_F(OneShotTest, NightShiftAndTrueToneToggleAndShowTheirSymbol) {
  launch();
  sim::setOSDAvailable(true);
  pointAt(kHelmar);
  // The starting state is read first, so the expected symbol depends on whether night shift was
  // on: slash when it was, moon when it was off.
  const bool nightShift = sim::nightShiftState().enabled;
  keyboard().toggleBlueLight();
  EXPECT_NE(sim::nightShiftState().enabled, nightShift);
  EXPECT_EQ(iconsShown(), (std::vector<std::string>{nightShift ? "slash.circle.fill" : "moon.circle.fill"}));
  const bool trueTone = sim::nightShiftState().trueToneEnabled;
  // The pointer is moved far from every display; true tone still toggles with no display under it.
  sim::setMouseLocation({-50000, -50000});
  keyboard().toggleTrueTone();
  EXPECT_NE(sim::nightShiftState().trueToneEnabled, trueTone) << "no display under the pointer: still switched";
}

TEST_F(OneShotTest, ResetDisplayControllerShowsItsSymbolOnEveryTarget) {
  launch();
  sim::setOSDAvailable(true);
  // With target 9, resetDisplayController shows its symbol on all four displays in identifier
  // order.
  setApp(PrefKey::videoKeyboardControlTarget, platform::Value(9));
  const auto shows = sim::osdShows().size();
  keyboard().resetDisplayController();
  std::vector<std::uint32_t> shown;
  auto all = sim::osdShows();
  // Only OSD shows recorded after the captured size are compared, so earlier shows from launch are
  // ignored.
  for (std::size_t i = shows; i < all.size(); ++i) shown.push_back(all[i].displayID);
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{kBuiltIn, kNorvik, kHelmar, kTevra}));
  EXPECT_EQ(iconsShown(), std::vector<std::string>(4, "exclamationmark.arrow.triangle.2.circlepath"));
}

TEST_F(OneShotTest, QuitAsksTheApplicationToTerminate) {
  launch();
  // The terminate-request count must rise by exactly one, and the log must name the keyboard as
  // the requester.
  const int before = platform::Application::shared()->terminateRequests();
  markLog();
  keyboard().quitApp();
  EXPECT_EQ(platform::Application::shared()->terminateRequests(), before + 1);
  EXPECT_TRUE(loggedContains("quitApp keyboard event registered"));
  EXPECT_TRUE(loggedContains("terminate: requested by keyboard"));
}

}  // namespace
}  // namespace orvane_test
