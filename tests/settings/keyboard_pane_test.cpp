// The Keyboard pane: which media-key rows show for which settings, the radio
// groups and checkboxes with their media-key follow-up, the shortcut grid
// (a recorder per name, group titles, the rotation section) and recording a
// shortcut on the pane that the keyboard then runs.
#include <gtest/gtest.h>

#include <set>

#include "keyboard/shortcut_name.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "settings_fixture.h"
#include "support/lookups.h"

namespace orvane_test {
namespace {

using namespace orvane;

// The key code that the recorder later shows as "B".
constexpr std::uint16_t kB = 11;

class KeyboardPane : public SettingsTest {
 protected:
  // Accessibility trust is granted before the pane opens. Tests that need another trust state
  // change it and refresh the panes.
  void SetUp() override {
    SettingsTest::SetUp();
    launch();
    platform::sim::setAccessibilityTrusted(true);
    pressSettingsButton();
    ASSERT_TRUE(settingsWindowController()->selectPane("Keyboard"));
  }
  KeyboardViewController& pane() { return *keyboardPane(); }
  // Matches a control by identifier or by title.
  bool has(const std::string& idOrTitle) { return platform::sim::findControl(pane().view(), idOrTitle) != nullptr; }
  // The count of event taps. The tests compare it before and after a click to see whether the
  // media-key tap was made again.
  static std::size_t taps() { return platform::sim::eventTaps().size(); }
  // The dump's lines from the first shortcut row on.
  std::vector<std::string> shortcutLines() {
    // Starts at the first line containing "recorder". If no line does, the result is empty.
    auto lines = dump(pane());
    auto first = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.find("recorder") != std::string::npos; });
    return {first, lines.end()};
  }
};

// As the table expects, the warning and its button show only when trust is missing and some mode
// is not 1. The disclosure shows whenever some mode is not 1. Each pair of checkboxes needs the
// disclosure open and its own group's mode not 1. For example, case (0, 1) shows only the two
// brightness boxes.
TEST_F(KeyboardPane, TheMediaKeyRowsFollowTheModesTheDisclosureAndTheTrust) {
  const std::string warning = "Accessibility Permissions are not set up";
  const std::vector<std::string> checkboxes = {
      "Do not use F14/F15 as alternative brightness keys", "Make fine scale default for brightness keys",
      "Leave mute key under OS control", "Make fine scale default for volume keys"};
  struct Case {
    int video, audio;
    bool open, trusted;
    bool block, disclosure;
    std::vector<bool> shown;  // the four checkboxes
  };
  const std::vector<Case> cases = {
      {1, 1, true, false, false, false, {false, false, false, false}},
      {1, 1, false, false, false, false, {false, false, false, false}},
      {1, 0, true, true, false, true, {false, false, true, true}},
      {0, 1, true, true, false, true, {true, true, false, false}},
      {0, 3, true, false, true, true, {true, true, true, true}},
      {2, 1, false, false, true, true, {false, false, false, false}},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.video) + "/" + std::to_string(c.audio) + (c.open ? " open" : "") +
                             (c.trusted ? " trusted" : "");
    prefs().set("videoMediaKeyAssumeControlMode", std::int64_t{c.video});
    prefs().set("audioMediaKeyAssumeControlMode", std::int64_t{c.audio});
    prefs().set("showMediaKeyAdditionalSettings", c.open);
    platform::sim::setAccessibilityTrusted(c.trusted);
    refreshSettingsPanes();
    const auto lines = dump(pane());
    // The warning must appear exactly once, or not at all.
    EXPECT_EQ(linesWith(lines, warning).size(), c.block ? 1u : 0u) << what;
    EXPECT_EQ(has("Set up Accessibility Permissions"), c.block) << what;
    EXPECT_EQ(has("Show additional Apple keyboard settings"), c.disclosure) << what;
    for (std::size_t i = 0; i < checkboxes.size(); ++i) EXPECT_EQ(has(checkboxes[i]), c.shown[i]) << what << checkboxes[i];
  }
}

TEST_F(KeyboardPane, TheAccessibilityButtonAsksTheApplicationDelegate) {
  platform::sim::setAccessibilityTrusted(false);
  refreshSettingsPanes();
  // A queued answer lets the alert finish. The alert is still recorded with its text and buttons.
  platform::sim::queueAlertAnswer(platform::sim::AlertAnswer::pressing(1));
  ASSERT_TRUE(click(pane(), "Set up Accessibility Permissions"));
  const auto alerts = platform::sim::alertsShown();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].messageText, "Fix Accessibility Permissions");
  EXPECT_EQ(alerts[0].buttons,
            (std::vector<std::string>{"Let's Fix This Now!", "I'll Fix This Later...", "Disable These Features!"}));
}

TEST_F(KeyboardPane, EveryRadioOptionStoresItsValueAndSetsUpTheMediaKeys) {
  struct Option {
    const char* title;
    PrefKey key;
    std::int64_t value;
  };
  // In display order within each group.
  const std::vector<Option> options = {
      {"Disengage from native brightness keys", PrefKey::videoMediaKeyAssumeControlMode, 1},
      {"Listen to Apple keyboard brightess keys", PrefKey::videoMediaKeyAssumeControlMode, 0},
      {"When current audio device matches a controllable display's name", PrefKey::audioMediaKeyAssumeControlMode, 3},
      {"When there is at least one controllable display connected", PrefKey::audioMediaKeyAssumeControlMode, 2},
      {"Disengage from audio keys", PrefKey::audioMediaKeyAssumeControlMode, 1},
      {"When current audio device has no native volume control", PrefKey::audioMediaKeyAssumeControlMode, 0},
      {"All suitable screens", PrefKey::videoKeyboardControlTarget, 9},
      {"Screen with the window in focus", PrefKey::videoKeyboardControlTarget, 1},
      {"Screen with the mouse cursor", PrefKey::videoKeyboardControlTarget, 0},
      {"Display with the same name as current audio device", PrefKey::audioKeyboardControlTarget, 3},
      {"All controllable displays", PrefKey::audioKeyboardControlTarget, 9},
      {"Display with the window in focus", PrefKey::audioKeyboardControlTarget, 1},
      {"Display with the mouse cursor", PrefKey::audioKeyboardControlTarget, 0},
  };
  // Each radio click must store its value, make a new tap, log "Menu update" and leave that radio
  // on.
  for (const auto& o : options) {
    const auto before = taps();
    markLog();
    ASSERT_TRUE(click(pane(), o.title)) << o.title;
    EXPECT_TRUE(prefsExists(o.key)) << o.title;
    EXPECT_EQ(storedInt(o.key), o.value) << o.title;
    EXPECT_EQ(taps(), before + 1) << o.title << ": the media-key tap is made anew";
    EXPECT_TRUE(loggedContains("Menu update")) << o.title;
    EXPECT_EQ(control(pane(), o.title)->state, platform::ControlState::on) << o.title;
  }
  // The options of each group in display order, by the value each stores.
  const auto values = [&](const std::string& key) {
    std::vector<int> out;
    for (auto& line : linesWith(dump(pane()), "radio ")) {
      if (line.find("id=" + key + " ") == std::string::npos) continue;
      const auto tag = line.find(" tag=");
      out.push_back(tag == std::string::npos ? 0 : std::stoi(line.substr(tag + 5)));
    }
    return out;
  };
  EXPECT_EQ(values("videoMediaKeyAssumeControlMode"), (std::vector<int>{0, 1}));
  EXPECT_EQ(values("audioMediaKeyAssumeControlMode"), (std::vector<int>{0, 3, 2, 1}));
  EXPECT_EQ(values("videoKeyboardControlTarget"), (std::vector<int>{0, 1, 9}));
  EXPECT_EQ(values("audioKeyboardControlTarget"), (std::vector<int>{0, 1, 3, 9}));
}

TEST_F(KeyboardPane, OnlyTheF14AndMuteBoxesSetUpTheMediaKeysAgain) {
  // The four checkboxes exist only while the disclosure is open, so it is opened first.
  ASSERT_TRUE(click(pane(), "Show additional Apple keyboard settings"));
  struct Box {
    const char* title;
    PrefKey key;
    bool setsUpKeys;
  };
  for (const Box& box : std::vector<Box>{
           {"Do not use F14/F15 as alternative brightness keys", PrefKey::disableMediaKeyAlternativeKeys, true},
           {"Make fine scale default for brightness keys", PrefKey::videoMediaKeyFineControlByDefault, false},
           {"Leave mute key under OS control", PrefKey::audioMediaDoNotUseMute, true},
           {"Make fine scale default for volume keys", PrefKey::audioMediaKeyFineControlByDefault, false}}) {
    // Two clicks on each box: the first stores true and the second false. A box that sets up the
    // keys makes one new tap and one "Menu update" per click; the others make neither.
    for (bool expected : {true, false}) {
      const auto before = taps();
      markLog();
      ASSERT_TRUE(click(pane(), box.title)) << box.title;
      EXPECT_EQ(stored(box.key), expected) << box.title;
      EXPECT_EQ(control(pane(), box.title)->state == platform::ControlState::on, expected) << box.title;
      EXPECT_EQ(taps(), before + (box.setsUpKeys ? 1 : 0)) << box.title;
      EXPECT_EQ(loggedContains("Menu update"), box.setsUpKeys) << box.title;
    }
  }
}

// One row of the shortcut grid: its group title (on the group's first row
// only), what the shortcut does, the shortcut's name, and whether a separator
// follows the row.
struct ShortcutRow {
  // Empty on every row but the first of its group.
  const char* category;
  const char* label;
  const char* name;
  // True on the last row of each group except the final one.
  bool separatorAfter = false;
};

// The shortcut rows of the pane, in order.
const std::vector<ShortcutRow> kShortcutRows = {
      {"Custom shortcuts - video:", "Increase brightness", "brightnessUp"},
      {"", "Decrease brightness", "brightnessDown"},
      {"", "Increase brightness - fine scale", "brightnessFineUp"},
      {"", "Decrease brightness - fine scale", "brightnessFineDown"},
      {"", "Increase contrast", "contrastUp"},
      {"", "Decrease contrast", "contrastsDown"},
      {"", "Increase contrast - fine scale", "contrastFineUp"},
      {"", "Decrease contrast - fine scale", "contrastFineDown"},
      {"", "Increase gamma", "gammaUp"},
      {"", "Decrease gamma", "gammaDown"},
      {"", "Change color temperature towards warm", "temperatureUp"},
      {"", "Change color temperature towards cold", "temperatureDown"},
      {"", "Reset software adjustments", "resetDisplayController", true},
      {"Audio control:", "Increase volume (DDC)", "volumeUp"},
      {"", "Decrease volume (DDC)", "volumeDown"},
      {"", "Increase volume (DDC) - fine scale", "volumeFineUp"},
      {"", "Decrease volume (DDC) - fine scale", "volumeFineDown"},
      {"", "Mute (DDC)", "mute", true},
      {"Display mode:", "Increase resolution or magnification", "resolutionUp"},
      {"", "Decrease resolution or magnification", "resolutionDown"},
      {"", "Toggle HiDPI resolution for display", "toggleLowResolution"},
      {"", "Toggle HDR for display", "toggleHDR"},
      {"", "Set default resolution", "resolutionDefault"},
      {"", "Set native resolution", "resolutionNative"},
      {"", "Set native halved HiDPI resolution (if available)", "resolutionNativeHiDPI"},
      {"", "Undo/redo last mode change", "resolutionPrevious", true},
      {"Resolution favorites:", "Apply resolution favorite 1", "resolutionFavorite1"},
      {"", "Apply resolution favorite 2", "resolutionFavorite2"},
      {"", "Apply resolution favorite 3", "resolutionFavorite3"},
      {"", "Apply resolution favorite 4", "resolutionFavorite4"},
      {"", "Apply resolution favorite 5", "resolutionFavorite5", true},
      {"Display miscellaneous:", "Set display as main screen", "setMainScreen"},
      {"", "Swap identical displays", "swapIdenticalDisplays", true},
      {"Rotation:", "No screen rotation", "rotate0"},
      {"", "Rotate screen by 90°", "rotate90"},
      {"", "Rotate screen by 180°", "rotate180"},
      {"", "Rotate screen by 270°", "rotate270"},
      {"Display connection:", "Disconnect display", "disconnectDisplayWithMouse"},
      {"", "Connect all displays", "connectAllDisplays"},
      {"", "Disconnect all displays except main", "disconnectAllDisplaysButMain", true},
      {"DDC power:", "Turn display off", "powerOff"},
      {"", "Turn backlight on", "backlightOn"},
      {"", "Turn backlight off", "backlightOff", true},
      {"Dummy management:", "Disconnect dummy (if not associated)", "disconnectDummyWithMouse"},
      {"", "Reconnect dummy", "reconnectDummyWithMouse"},
      {"", "Disconnect all disassociated dummies", "disconnectAllDummies"},
      {"", "Connect all disassociated dummies", "connectAllDummies"},
      {"", "Reconnect connected dummies", "reconnectConnectedDummies", true},
      {"Full screen stream:", "Stop all full screen streams", "stopAllStreaming"},
      {"", "Hide all full screen streams", "toggleHideAllStreaming"},
      {"", "Pause all streams (affects PIP as well)", "togglePauseStreaming"},
      {"", "Toggle cropping", "streamPartialToggle"},
      {"", "Crop origin X - increase", "streamPartialOriginXUp"},
      {"", "Crop origin X - decrease", "streamPartialOriginXDown"},
      {"", "Crop origin Y - increase", "streamPartialOriginYUp"},
      {"", "Crop origin Y - decrease", "streamPartialOriginYDown"},
      {"", "Crop area width - increase", "streamPartialWidthUp"},
      {"", "Crop area width - decrease", "streamPartialWidthDown"},
      {"", "Crop area height - increase", "streamPartialHeightUp"},
      {"", "Crop area height - decrease", "streamPartialHeightDown", true},
      {"Picture in picture:", "Start/Stop PIP window", "startStopPIPWindow"},
      {"", "Toggle cropping", "pipPartialToggle"},
      {"", "Crop origin X - increase", "pipPartialOriginXUp"},
      {"", "Crop origin X - decrease", "pipPartialOriginXDown"},
      {"", "Crop origin Y - increase", "pipPartialOriginYUp"},
      {"", "Crop origin Y - decrease", "pipPartialOriginYDown"},
      {"", "Crop area width - increase", "pipPartialWidthUp"},
      {"", "Crop area width - decrease", "pipPartialWidthDown"},
      {"", "Crop area height - increase", "pipPartialHeightUp"},
      {"", "Crop area height - decrease", "pipPartialHeightDown", true},
      {"Night Shift / True Tone:", "Increase Night Shift effect", "blueLightUp"},
      {"", "Decrease Night Shift effect", "blueLightDown"},
      {"", "Toggle Night Shift", "toggleBlueLight"},
      {"", "Toggle True Tone", "toggleTrueTone", true},
      {"Application:", "Quit the app", "quitApp"},
};

// The grid from the first shortcut row on, one line a row: "category | label | name"
// for a recorder's row, "---" for a separator, and the other rows by what they show.
std::vector<std::string> shortcutGrid(const std::vector<std::string>& dumpLines) {
  // Turns pane dump lines into the same text form as the expected table, so the two can be
  // compared line by line.
  std::vector<std::string> out;
  // Returns the text between the first quote at or after `from` and the next quote.
  const auto quoted = [](const std::string& line, std::size_t from) {
    const auto open = line.find('"', from), close = line.find('"', open + 1);
    return line.substr(open + 1, close - open - 1);
  };
  for (const auto& line : dumpLines) {
    // Only lines beginning "row " are grid rows; all other dump lines are skipped.
    if (!line.starts_with("row ")) continue;
    // The row's title is its first quoted text, which is empty on rows without one.
    const std::string category = quoted(line, 0);
    const auto bar = line.find(" | ");
    const std::string rest = line.substr(bar + 3);
    // A row that shows only "line" is a separator.
    if (rest == "line") {
      out.push_back("---");
    } else if (const auto recorder = rest.find("recorder \""); recorder != std::string::npos) {
      // A recorder row is labelled by its leading text. Pop-up rows get one fixed label, and any
      // other control gets its kind in parentheses. The shortcut name is taken after the last "
      // id=".
      const std::string label = rest.starts_with("text \"") ? quoted(rest, 0)
                                : rest.starts_with("popUp ")  ? "(display and input pop-ups)"
                                                              : "(" + rest.substr(0, rest.find(' ')) + ")";
      out.push_back(category + " | " + label + " | " + rest.substr(rest.rfind(" id=") + 4));
    } else if (rest.starts_with("text \"")) {
      out.push_back(category + " | note " + quoted(rest, 0));
    } else {
      // Any other control becomes its kind and its first quoted text, for example "button Show
      // additional rotation shortcut settings".
      out.push_back(category + " | " + rest.substr(0, rest.find(' ')) + " " + quoted(rest, 0));
    }
  }
  return out;
}

TEST_F(KeyboardPane, TheShortcutGridHoldsEveryRowInOrderAndEveryNameOnce) {
  // Checked first so the row numbers used below (13, 20, 37) still point at the rows they are
  // meant for.
  ASSERT_EQ(kShortcutRows.size(), 75u);
  // The table, with the five display-input rows after the thirteenth row and a
  // separator after them, the note after the twentieth row, and the rotation
  // disclosure and a separator after the thirty-seventh.
  std::vector<std::string> expected;
  // The separator is pushed before the inserted rows. After row 13, "Reset software adjustments",
  // this gives a separator, the five input rows, then another separator. Row 20 is "Decrease
  // resolution or magnification", and row 37 is "Rotate screen by 270°".
  for (std::size_t i = 0; i < kShortcutRows.size(); ++i) {
    const auto& row = kShortcutRows[i];
    expected.push_back(std::string(row.category) + " | " + row.label + " | " + row.name);
    if (row.separatorAfter) expected.push_back("---");
    if (i + 1 == 13) {
      for (int n = 1; n <= 5; ++n)
        expected.push_back((n == 1 ? "DDC display input:" : "") + std::string(" | (display and input pop-ups) | ddcInput") +
                           std::to_string(n));
      expected.push_back("---");
    }
    if (i + 1 == 20)
      expected.push_back(" | note Note: they way resolution/magnification shortcuts work reflects resolution slider "
                         "settings.");
    if (i + 1 == 37) {
      expected.push_back(" | button Show additional rotation shortcut settings");
      expected.push_back("---");
    }
  }
  const auto grid = shortcutGrid(shortcutLines());
  EXPECT_EQ(grid, expected);
  // The first line that differs, for a quick reading of a failure.
  for (std::size_t i = 0; i < std::min(grid.size(), expected.size()); ++i)
    if (grid[i] != expected[i]) {
      ADD_FAILURE() << "grid line " << i + 1 << ": " << grid[i] << "\nexpected:    " << expected[i];
      break;
    }

  // Every named shortcut but `none` has exactly one recorder.
  std::multiset<std::string> recorders;
  for (auto& line : linesWith(shortcutLines(), "recorder ")) recorders.insert(line.substr(line.rfind(" id=") + 4));
  std::multiset<std::string> names;
  for (ShortcutName name : allCases<ShortcutName>())
    if (name != ShortcutName::none) names.insert(std::string(rawValue(name)));
  EXPECT_EQ(recorders, names);
}

TEST_F(KeyboardPane, TheRotationBoxesStandInASectionBoxOnlyWhileTheirDisclosureIsOpen) {
  const std::vector<std::string> boxes = {"Treat shortcuts as rotation toggles", "Do not apply to the internal display"};
  EXPECT_FALSE(has(boxes[0]));
  EXPECT_TRUE(linesWith(dump(pane()), "box rows").empty());

  ASSERT_TRUE(click(pane(), "Show additional rotation shortcut settings"));
  EXPECT_TRUE(stored(PrefKey::showRotationShortcutAdditionalSettings));
  const auto lines = dump(pane());
  // Reads the row number after the "row " prefix of the first matching line. A missing text gives
  // -1, which fails the range checks below.
  const auto rowOf = [&](const std::string& text) {
    auto found = linesWith(lines, text);
    return found.empty() ? -1 : std::stoi(found.front().substr(4));
  };
  const auto box = linesWith(lines, "box rows");
  ASSERT_EQ(box.size(), 1u);
  int first = 0, last = 0;
  // The section box reports its rows as a range, and both ends must parse.
  ASSERT_EQ(std::sscanf(box[0].c_str(), "box rows %d-%d", &first, &last), 2);
  // The box starts at the disclosure's row, holds both checkboxes strictly inside, and ends before
  // the "Display connection" group begins.
  EXPECT_EQ(first, rowOf("id=showRotationShortcutAdditionalSettings"));
  for (auto& title : boxes) {
    EXPECT_GT(rowOf(title), first) << title;
    EXPECT_LT(rowOf(title), last) << title;
  }
  EXPECT_LT(last, rowOf("id=disconnectDisplayWithMouse"));

  // Each checkbox click stores true under its own key.
  for (auto [title, key] : {std::pair{boxes[0], PrefKey::isRotationShortcutAsToggle},
                            std::pair{boxes[1], PrefKey::isRotationShortcutExternalOnly}}) {
    ASSERT_TRUE(click(pane(), title));
    EXPECT_TRUE(stored(key)) << title;
  }
  // Closing the disclosure again removes both the checkboxes and the box.
  ASSERT_TRUE(click(pane(), "Show additional rotation shortcut settings"));
  EXPECT_FALSE(has(boxes[0]));
  EXPECT_TRUE(linesWith(dump(pane()), "box rows").empty());
}

TEST_F(KeyboardPane, AShortcutRecordedOnThePaneRunsTheKeyboardsCommand) {
  platform::sim::setMouseLocation({100, 100});  // on the laptop panel
  // Read before recording so that both the recording press and the later presses can be compared
  // with it.
  const double before = systemDisplay(1).brightness;
  // Clicking the recorder starts recording, so the next key press is captured instead of run.
  ASSERT_TRUE(click(pane(), "brightnessUp"));
  platform::sim::pressKey(kB, platform::ModifierFlag::control | platform::ModifierFlag::option);
  advance(0);
  // The captured event modifiers are stored as Carbon modifiers under the shortcut's name.
  EXPECT_EQ(platform::GlobalShortcuts::shortcut("brightnessUp"),
            (platform::Shortcut{kB, platform::CarbonModifier::control | platform::CarbonModifier::option}));
  EXPECT_EQ(linesWith(dump(pane()), "recorder \"\u2303\u2325B\" id=brightnessUp").size(), 1u);
  EXPECT_EQ(systemDisplay(1).brightness, before) << "recording runs nothing";

  // Once recording is done, the same keys run the brightness command; a second of simulated time
  // lets it take effect.
  platform::sim::pressKey(kB, platform::ModifierFlag::control | platform::ModifierFlag::option);
  advance(1.0);
  EXPECT_GT(systemDisplay(1).brightness, before);

  // Its clear button takes the recording away, and the key does nothing more.
  ASSERT_TRUE(click(pane(), "brightnessUp.clear"));
  EXPECT_FALSE(platform::GlobalShortcuts::shortcut("brightnessUp"));
  EXPECT_EQ(linesWith(dump(pane()), "recorder \"Record Shortcut\" id=brightnessUp").size(), 1u);
  const double after = systemDisplay(1).brightness;
  // With the recording cleared, the same press leaves brightness where it was.
  platform::sim::pressKey(kB, platform::ModifierFlag::control | platform::ModifierFlag::option);
  advance(1.0);
  EXPECT_EQ(systemDisplay(1).brightness, after);
}

}  // namespace
}  // namespace orvane_test
