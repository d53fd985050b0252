/*
 * Builds the Keyboard settings pane as one grid and handles its controls. rebuildPane starts a
 * rebuild and appends sections from top to bottom through the helpers below. Each helper adds its
 * rows' heights to the single running total held in the build, and the rebuild is then finished.
 * Several rows depend on preferences read at build time: the accessibility warning, the extra
 * media-key checkboxes and the contents of the two disclosures. For that reason each action
 * handler first stores the control's new value, may set up media keys again, and then rebuilds the
 * whole pane.
 */
#include "settings/keyboard_pane.h"

#include "base/prefs.h"
#include "keyboard/accessibility_need.h"
#include "platform/widgets/shortcut_recorder.h"
#include "platform/widgets/application.h"
#include "platform/widgets/text_field.h"
#include "settings/pane_bindings.h"
#include "ui/gui_grid_rows.h"

namespace orvane {
namespace {

// The Keyboard pane's column widths: its recorders stand in a narrower third column.
constexpr PaneViewController::ColumnWidths kColumnWidths = {280, 340, 170, 9};
// Fixed heights of a shortcut row and of an accessibility row; addShortcutRow adds the grid's row
// spacing on top of its own.
constexpr double kKeyboardRowHeight = 21;
constexpr double kAccessibilityRowHeight = 21;

// Reads the stored integer of a PrefKey after mapping it to its prefs key name with prefsKey.
std::int64_t storedInt(PrefKey key) { return prefs().integerForKey(prefsKey(key)); }

// One radio button. Its value becomes the button's tag, which storeRadioTagOf saves when the
// button is chosen; bottomPadding adds space under that row only.
struct RadioOption {
  std::int64_t value;
  const char* title;
  double bottomPadding = 0;
};

// A group of radio rows bound to one integer setting; the label stands on the first.
double addRadioGroup(platform::GridView& grid, const char* label, PrefKey key,
                     const std::vector<RadioOption>& options) {
  // Sums the heights addRadioRow returns, so callers can add the whole group to the pane's total.
  // Every row shares the key and the action radioButtonWithSetupMediaKeys:, so picking an option
  // in any group built here stores its tag and runs the media-key setup follow-up.
  double height = 0;
  for (std::size_t i = 0; i < options.size(); ++i)
    height += GUI::addRadioRow(grid, {.label = i == 0 ? label : "",
                                      .title = options[i].title,
                                      .bottomPadding = options[i].bottomPadding,
                                      .key = key,
                                      .tag = options[i].value,
                                      .action = "radioButtonWithSetupMediaKeys:"});
  return height;
}

// A key family counts as taken whenever its stored mode differs from kMediaKeysLeftToSystem; these
// tests gate both the extra-settings disclosure and each of its checkbox rows.
bool videoKeysTaken() { return storedInt(PrefKey::videoMediaKeyAssumeControlMode) != kMediaKeysLeftToSystem; }
bool audioKeysTaken() { return storedInt(PrefKey::audioMediaKeyAssumeControlMode) != kMediaKeysLeftToSystem; }

// A small, app-wide checkbox row of the pane's two collapsible sections,
// shown when `shown` (if any) answers true.
struct SmallCheckbox {
  const char* title;
  PrefKey key;
  const char* action;
  const char* help;
  // helpHeight is the height of the help text row under the checkbox; shown, when set, is asked on
  // every rebuild, and a false answer drops the row.
  double helpHeight;
  bool (*shown)() = nullptr;
};

constexpr char kFineScaleHelp[] =
    "By default the keys controls change one OSD chiclet worth of value and you have to press Shift+Option for "
    "fine-tuning.";

// Both brightness-key rows are shown only while videoKeysTaken, and both mute and volume rows only
// while audioKeysTaken. With only the audio keys taken, the section holds just the last two rows.
// The F14/F15 and mute rows flip with a setupMediaKeys follow-up; the fine-scale rows just flip.
constexpr SmallCheckbox kMediaKeyCheckboxes[] = {
    {"Do not use F14/F15 as alternative brightness keys", PrefKey::disableMediaKeyAlternativeKeys,
     "togglePreferenceWithSetupMediaKeys:",
     "F14/F15 stands for Scroll Lock and Pause on PC keyboards, brightness keys on some Logitech keyboards.", 28,
     videoKeysTaken},
    {"Make fine scale default for brightness keys", PrefKey::videoMediaKeyFineControlByDefault, "togglePreference:",
     kFineScaleHelp, 28, videoKeysTaken},
    {"Leave mute key under OS control", PrefKey::audioMediaDoNotUseMute, "togglePreferenceWithSetupMediaKeys:",
     "MacOS can mute digital streams natively - if mute does not work properly with your display, you should enable "
     "this feature.",
     28, audioKeysTaken},
    {"Make fine scale default for volume keys", PrefKey::audioMediaKeyFineControlByDefault, "togglePreference:",
     kFineScaleHelp, 28, audioKeysTaken},
};

// No shown test, so both rows appear whenever the rotation disclosure is open.
constexpr SmallCheckbox kRotationCheckboxes[] = {
    {"Treat shortcuts as rotation toggles", PrefKey::isRotationShortcutAsToggle, "togglePreference:",
     "Rotation shortcut keys toggle the screen between rotated and non-rotated modes.", 16},
    {"Do not apply to the internal display", PrefKey::isRotationShortcutExternalOnly, "togglePreference:",
     "Prevent accidental rotation of the internal display.", 16},
};

// A disclosure and, when it is open, its section of small checkbox rows.
template <std::size_t N>
void addCheckboxSection(PaneGrid& build, const char* title, PrefKey key, const SmallCheckbox (&rows)[N]) {
  // The disclosure row is added whether open or closed, and it updates build.height through its
  // reference argument, unlike the checkbox rows, whose height is returned.
  GUI::addDisclosureRow(build.height, build.sections, *build.grid,
                        {.title = title, .key = key, .global = true, .noTag = true, .action = "togglePreference:"});
  // While the disclosure is closed nothing more is added, so closeSection is reached only for an
  // open section.
  if (!appPrefsBool(key)) return;
  for (const SmallCheckbox& row : rows) {
    if (row.shown && !row.shown()) continue;
    build.height += GUI::addCheckboxRow(*build.grid, {.title = row.title,
                                                      .helpText = row.help,
                                                      .helpRowHeight = row.helpHeight,
                                                      .key = row.key,
                                                      .global = true,
                                                      .noTag = true,
                                                      .action = row.action,
                                                      .small = true});
  }
  GUI::closeSection(build.height, build.sections, *build.grid);
}

// The warning and the button of a missing accessibility permission.
void addAccessibilityRows(platform::GridView& grid, double& height) {
  // When no prompt is needed there is no warning, no button and no separator.
  if (!isAccessibilityPromptNeeded()) return;
  auto warning = platform::TextField::labelWithString(
      "\u26A0\uFE0F Accessibility Permissions are not set up - native Apple keyboard control is disabled!");
  height += GUI::addFullWidthRow(grid, kAccessibilityRowHeight, warning, platform::GridCellPlacement::center);
  // The button targets the application delegate, so checkAccessibilityPrivileges: is handled there
  // and not through this pane's action table.
  auto button = paneButton("Set up Accessibility Permissions", "checkAccessibilityPrivileges:",
                           platform::Application::shared()->delegate());
  height += GUI::addFullWidthRow(grid, kAccessibilityRowHeight, button, platform::GridCellPlacement::center);
  height += addPaneSeparator(grid);
}

// Which Apple keyboard keys the app takes, and their additional settings.
void addMediaKeyRows(PaneGrid& build) {
  auto& grid = *build.grid;
  // Each option's first number is the tag stored for it; the trailing 8 is extra bottom padding
  // under the last option.
  build.height +=
      addRadioGroup(grid, "Apple keyboard brightness keys:", PrefKey::videoMediaKeyAssumeControlMode,
                    {{0, "Listen to Apple keyboard brightess keys"}, {1, "Disengage from native brightness keys", 8}});
  // The options are listed with tags 0, 3, 2, 1, so display order differs from tag order; each tag
  // is the value stored.
  build.height += addRadioGroup(grid, "Apple keyboard audio keys:", PrefKey::audioMediaKeyAssumeControlMode,
                                {{0, "When current audio device has no native volume control"},
                                 {3, "When current audio device matches a controllable display's name"},
                                 {2, "When there is at least one controllable display connected"},
                                 {1, "Disengage from audio keys", 8}});
  // Decided from stored values, so the section follows what was saved before this rebuild; a radio
  // change shows up through the rebuild its handler runs.
  if (videoKeysTaken() || audioKeysTaken())
    addCheckboxSection(build, "Show additional Apple keyboard settings", PrefKey::showMediaKeyAdditionalSettings,
                       kMediaKeyCheckboxes);
  build.height += addPaneSeparator(grid);
}

// Which displays the keyboard shortcuts and the DDC volume keys act on.
void addControlTargetRows(platform::GridView& grid, double& height) {
  // In both groups tag 9 is the value stored for the last, all-displays option; the shortcut group
  // offers three options and the volume group four.
  height += addRadioGroup(
      grid, "Keyboard shortcuts affect:", PrefKey::videoKeyboardControlTarget,
      {{0, "Screen with the mouse cursor"}, {1, "Screen with the window in focus"}, {9, "All suitable screens", 8}});
  height += addRadioGroup(grid, "DDC volume/mute control affects:", PrefKey::audioKeyboardControlTarget,
                          {{0, "Display with the mouse cursor"},
                           {1, "Display with the window in focus"},
                           {3, "Display with the same name as current audio device"},
                           {9, "All controllable displays"}});
  height += addPaneSeparator(grid);
}

}  // namespace

// Built once, on the first call; it maps each selector string used as a row action to the member
// function that handles it.
const platform::Responder::ActionTable& KeyboardViewController::actionTable() const {
  static const ActionTable table = {
      {"radioButtonWithSetupMediaKeys:", handler(&KeyboardViewController::radioButtonWithSetupMediaKeys)},
      {"togglePreference:", handler(&KeyboardViewController::togglePreference)},
      {"togglePreferenceWithSetupMediaKeys:", handler(&KeyboardViewController::togglePreferenceWithSetupMediaKeys)},
      {"ddcInputSetDisplay:", handler(&KeyboardViewController::ddcInputSetDisplay)},
      {"ddcInputSetValue:", handler(&KeyboardViewController::ddcInputSetValue)},
  };
  return table;
}

void KeyboardViewController::addShortcutRow(const KeyboardRow& row, platform::GridView& grid, double& height) {
  auto category = platform::TextField::labelWithString(row.category);
  auto label = platform::TextField::labelWithString(row.label);
  // The recorder is identified by the raw string of the row's shortcut name.
  auto recorder = platform::ShortcutRecorder::make(std::string(rawValue(row.name)));
  grid.addRow({category, label, recorder})->height = kKeyboardRowHeight;
  // Height grows by the fixed 21 plus the grid spacing for each row, and by the separator's height
  // when separatorAfter is set.
  height += kKeyboardRowHeight + GUI::gridRowSpacing;
  if (row.separatorAfter) height += addPaneSeparator(grid);
}

void KeyboardViewController::addShortcutRows(const std::vector<KeyboardRow>& rows, platform::GridView& grid,
                                             double& height) {
  for (const auto& row : rows) addShortcutRow(row, grid, height);
}

void KeyboardViewController::rebuildPane() {
  // An empty result means nothing is rebuilt and the pane stays as it is.
  auto build = beginRebuild(kColumnWidths);
  if (!build) return;
  auto& grid = *build->grid;
  // height aliases build->height, so helpers given the reference and helpers given the whole build
  // add to one total.
  double& height = build->height;
  addAccessibilityRows(grid, height);
  addMediaKeyRows(*build);
  addControlTargetRows(grid, height);
  // The order here is the pane's order: video shortcuts; the input shortcuts and a separator; the
  // audio and resolution steps; a note; the remaining mode and rotation shortcuts with the
  // rotation disclosure; a separator; and the rest.
  addShortcutRows(videoShortcutRows(), grid, height);
  addInputShortcutRows(grid, height);
  height += addPaneSeparator(grid);
  addShortcutRows(audioAndResolutionStepShortcutRows(), grid, height);
  height += GUI::addHelpTextRow(
      grid, "Note: they way resolution/magnification shortcuts work reflects resolution slider settings.", 16);
  addShortcutRows(modeAndRotationShortcutRows(), grid, height);
  addCheckboxSection(*build, "Show additional rotation shortcut settings",
                     PrefKey::showRotationShortcutAdditionalSettings, kRotationCheckboxes);
  height += addPaneSeparator(grid);
  addShortcutRows(connectionToApplicationShortcutRows(), grid, height);
  finishRebuild(*build, GUI::paneContentWidth);
}

void KeyboardViewController::radioButtonWithSetupMediaKeys(platform::Object* sender) {
  // storeRadioTagOf fails for a sender with no identifier; then no setup runs, but the pane is
  // still rebuilt.
  if (storeRadioTagOf(sender)) runFollowUp(FollowUp::setupMediaKeys, nullptr);
  rebuildPane();
}

void KeyboardViewController::togglePreference(platform::Object* sender) {
  togglePreferenceOf(sender);
  rebuildPane();
}

void KeyboardViewController::togglePreferenceWithSetupMediaKeys(platform::Object* sender) {
  // The test is whether a value was stored, not which value: the follow-up runs after turning the
  // setting on and after turning it off.
  if (togglePreferenceOf(sender)) runFollowUp(FollowUp::setupMediaKeys, nullptr);
  rebuildPane();
}

}  // namespace orvane
