/*
 * Builds the Advanced settings pane from the constant table kRows and handles the actions its
 * controls send. rebuildPane walks kRows in order. An entry with a radioValue becomes a radio row,
 * and any other entry becomes an app-wide checkbox row; separators follow flagged rows, and a
 * centred reset button closes the pane. Each row names a selector in action, and actionTable maps
 * those selectors to the member handlers. Most handlers store the change, then rebuild the pane
 * and, depending on the setting, refresh the menu, reconnect dummies or run a reconfiguration.
 * Changing display identification, changes that reconnect dummies, and the reset each ask in a
 * modal alert first.
 */
#include "settings/advanced_pane.h"

#include <optional>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "controls/color.h"
#include "menu/status_menu.h"
#include "platform/core/bundle.h"
#include "platform/widgets/alert.h"
#include "settings/pane_bindings.h"
#include "settings/panes.h"
#include "ui/gui_grid_rows.h"
#include "virtual/dummy_services.h"

namespace orvane {
namespace {

// One row of the pane: a checkbox bound to an app-wide Bool, or (with a
// radio value) an option of the start-up and wake behaviour.
struct Row {
  // Passed as the row's label. The table sets it only on the first row of each group, so later
  // rows of the group keep the empty default.
  const char* label = "";
  const char* title = "";
  // The three radio entries set no key, so they all bind to this default and share one stored
  // value.
  PrefKey key = PrefKey::restoreControlSettingsMode;
  // Radio entries set no action either, so they send radioButton:, which stores the clicked row's
  // tag.
  const char* action = "radioButton:";
  // Read only on the checkbox path, where it is passed through to addCheckboxRow. The radio path
  // ignores it.
  bool inverted = false;
  // Also used only by checkbox rows. Three entries set it to false, so their checkboxes are built
  // disabled.
  bool enabled = true;
  // Its presence picks addRadioRow over addCheckboxRow, and its value becomes the tag stored for
  // the shared key: 0, 1 or 2 in the table.
  std::optional<std::int64_t> radioValue{};
  // Height handed over for the help text row. Longer help texts in the table use 28, 44 or 72
  // instead of the default 16.
  double helpHeight = 16;
  const char* help = "";
  // Set on the last row of each group, so rebuildPane adds a pane separator right after that row.
  bool separatorAfter = false;
};

// Entry order is the on-screen order. A non-empty label starts a new group, and separatorAfter
// ends one.
constexpr Row kRows[] = {
    {.label = "Display configuration:",
     .title = "Enable lower than 720p resolutions",
     .key = PrefKey::enableLessThan720p,
     .action = "togglePreferenceWithDummyReconnect:",
     .helpHeight = 28,
     .help = "A less than 720p desktop resolution is not ideal for macOS usability as GUI elements might not "
             "fit. This affects dummies as well as the resolution slider for displays."},
    {.title = "Enable resolutions over 8K (4K HiDPI)",
     .key = PrefKey::enable16K,
     .action = "togglePreferenceWithDummyReconnect:",
     .helpHeight = 44,
     .help = "Enables resolutions up to 16Kx16K (8Kx8K HiDPI). Using 8K+ dummies might cause stability "
             "issues. Native smooth scaling needs to be reapplied. Maximum native resolutions have "
             "limitations depending on specific macOS version and GPU type."},
    {.title = "Use alternative method to identify displays",
     .key = PrefKey::alwaysUseSerialForDisplayPrefsId,
     .action = "alwaysUseSerialForDisplayPrefsId:",
     .helpHeight = 28,
     .help = "The app uses unique display IDs to remember settings and dummy associations. For some "
             "configurations (DisplayLink) this might not work. Enable this for alternative.",
     .separatorAfter = true},
    {.label = "Startup/wake behavior:",
     .title = "Restore combined brightness and software adjustment settings on startup/wake",
     .radioValue = 0,
     .helpHeight = 16,
     .help = "Does not apply to hardware-only brightness control."},
    {.title = "Do not restore settings on startup/wake",
     .radioValue = 1,
     .helpHeight = 16,
     .help = "DDC hardware brightness might be restored according to the per-display settings."},
    {.title = "Restore non-brightness settings only",
     .radioValue = 2,
     .helpHeight = 16,
     .help = "Only non-brightness settings (color adjustments) are restored."},
    {.label = "Restore safety:",
     .title = "Allow restore to full dimming",
     .key = PrefKey::allowRestoreFullDimming,
     .action = "togglePreferenceWithMenuUpdate:",
     .helpHeight = 16,
     .help = "The app normally does not restore full dimming upon wake or app startup to avoid confusion.",
     .separatorAfter = true},
    {.label = "Combined and colortable adjustments:",
     .title = "Colortable compatibility mode",
     .key = PrefKey::disableColorManipulationForAllDisplays,
     .action = "togglePreferenceWithFullReconfiguration:",
     .helpHeight = 28,
     .help = "This disables all color adjustments and XDR/HDR upscaling for all displays to improve "
             "compatibility with third party apps that also have similar capabilities."},
    {.title = "Show subsliders for combined brightness control",
     .key = PrefKey::showSubSlidersForCombinedBrightness,
     .action = "togglePreferenceWithMenuUpdate:",
     .helpHeight = 28,
     .help = "Show separate hardware and software brightness sliders when combined brightness is enabled. "
             "This is useful for testing and understanding the effects of the combined slider."},
    {.title = "Show extra OSD icon if keyboard adjustment causes upscaling or extra dimming",
     .key = PrefKey::showOSDColorTableManipulatedBrightnessIndicator,
     .action = "togglePreference:",
     .enabled = false,
     .helpHeight = 72,
     .help = "Briefly show an upward (XDR/HDR upscaling) or downward (software dimming) pointing chevron OSD "
             "icon when the brightness is adjusted via the keyboard for a display. When the chevron symbol is "
             "not shown, the brightness change does not cause HDR clipping (note: other color adjustments "
             "might still cause HDR content to clip). The feature is compatible with combined brightness "
             "control or colortable dimming with intermediate neutral OSD step enabled.",
     .separatorAfter = true},
    {.label = "HDR/XDR and upscaling:",
     .title = "Insert intermediate keyboard/OSD step at neutral 100% for HDR upscaling",
     .key = PrefKey::disableOSDStopOnHDRNeutral,
     .action = "togglePreference:",
     .inverted = true,
     .enabled = false,
     .helpHeight = 72,
     .help = "When HDR upscaling is enabled while hardware brightness control is disabled, the app uses a "
             "continuous brightness scale between zero and the calibrated max upscale value. Due to this the "
             "neutral setting (100% brightness, when on-screen HDR content is unclipped) might not fall to an "
             "OSD chiclet boundary which makes it uattainable via the the shortcut keys. To fix this the an "
             "additional mid-chiclet step at 100% brightness is inserted."},
    {.title = "Enable continuous XDR upscaling readiness",
     .key = PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded,
     .action = "togglePreferenceWithFullReconfiguration:",
     .inverted = true,
     .enabled = false,
     .helpHeight = 28,
     .help = "Reduces system load for XDR displays when ambient light sensor is enabled but makes upscaling a "
             "less smooth experience."},
    {.title = "Do not reset colors on neutral settings for HDR capable screens",
     .key = PrefKey::disableColorTableResetOnNeutralForHDR,
     .action = "togglePreferenceWithMenuUpdate:",
     .helpHeight = 28,
     .help = "Color adjustments and software dimming clip HDR content, so the app resets colors when no "
             "adjustments needed. This might be distracting or cause a black screen on some configurations.",
     .separatorAfter = true},
    {.label = "Dummies:",
     .title = "Use mirrored dummy sleep workaround",
     .key = PrefKey::disableTempSleep,
     .action = "togglePreference:",
     .inverted = true,
     .helpHeight = 28,
     .help = "MacOS tends freeze the display instead of letting it go to standby upon sleep when a virtual "
             "display is being mirrored. This workaround that tries to fix this issue."},
    {.title = "Reconnect dummies after wake",
     .key = PrefKey::reconnectAfterSleep,
     .action = "togglePreference:",
     .helpHeight = 28,
     .help = "Reconnecting dummies after sleep might improve stability and help fix color space issues "
             "(flickering) when mirroring a dummy."},
    {.title = "Disconnect dummies upon lock and connect upon unlock",
     .key = PrefKey::reconnectAfterLock,
     .action = "togglePreference:",
     .helpHeight = 16,
     .help = "This might help solve issues with certain configurations."},
    {.title = "Enable automatic dummy configuration (experimental)",
     .key = PrefKey::disableAutoConfig,
     .action = "togglePreference:",
     .inverted = true,
     .helpHeight = 28,
     .help = "Restore display layout after connecting dummy for the first time or when mirroring is engaged "
             "via the app menu. Results may vary.",
     .separatorAfter = true},
    {.label = "Full screen stream:",
     .title = "Do not force native mode for full screen stream",
     .key = PrefKey::disableFullScreenTargetBestResolution,
     .action = "togglePreference:",
     .helpHeight = 16,
     .help = "Full screen streams looks best when the target display is set to its native resolution.",
     .separatorAfter = true},
};

// Height given to the reset button row appended after every table row.
constexpr double kResetRowHeight = 20;

// Reads the stored app-wide Bool for key. It is used here only to test whether display connection
// management is on.
bool advancedSetting(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

// Runs a modal alert with the style, texts and two buttons; true when the second was pressed.
bool secondButtonChosen(platform::AlertStyle style, const char* message, const std::string& information,
                        const char* first, const char* second) {
  platform::Alert alert;
  alert.alertStyle = style;
  alert.messageText = message;
  alert.informativeText = information;
  alert.addButton(first);
  alert.addButton(second);
  // Only the button added second maps to kAlertSecondButtonReturn. The first button, or any other
  // modal result, yields false.
  return alert.runModal() == platform::kAlertSecondButtonReturn;
}

}  // namespace

const platform::Responder::ActionTable& AdvancedViewController::actionTable() const {
  // A function-local static, so the table is built once on the first call and shared by every
  // instance of the pane.
  static const ActionTable table = {
      {"alwaysUseSerialForDisplayPrefsId:", handler(&AdvancedViewController::alwaysUseSerialForDisplayPrefsId)},
      {"togglePreferenceWithDummyReconnect:", handler(&AdvancedViewController::togglePreferenceWithDummyReconnect)},
      {"togglePreferenceWithMenuUpdate:", handler(&AdvancedViewController::togglePreferenceWithMenuUpdate)},
      {"togglePreference:", handler(&AdvancedViewController::togglePreference)},
      {"togglePreferenceWithFullReconfiguration:",
       handler(&AdvancedViewController::togglePreferenceWithFullReconfiguration)},
      {"toggleDisplayConnectionManagement:", handler(&AdvancedViewController::toggleDisplayConnectionManagement)},
      {"radioButton:", handler(&AdvancedViewController::radioButton)},
      {"reset:", handler(&AdvancedViewController::reset)},
  };
  // Each selector in kRows, plus "reset:" from the button, has an entry here, so every control the
  // pane builds reaches a handler.
  return table;
}

void AdvancedViewController::rebuildPane() {
  auto build = beginRebuild();
  // When beginRebuild gives back no build, nothing is added and the pane is left as it was.
  if (!build) return;
  auto& grid = *build->grid;
  // A reference into the build, so each row's returned height accumulates there until
  // finishRebuild reads it.
  double& height = build->height;
  for (const Row& row : kRows) {
    // For example, the "Do not restore settings" entry has radioValue 1, so it becomes a radio row
    // tagged 1 on restoreControlSettingsMode.
    if (row.radioValue)
      height += GUI::addRadioRow(grid, {.label = row.label,
                                        .title = row.title,
                                        .helpText = std::string(row.help),
                                        .helpRowHeight = row.helpHeight,
                                        .key = row.key,
                                        .tag = *row.radioValue,
                                        .action = row.action});
    else
      height += GUI::addCheckboxRow(grid, {.label = row.label,
                                           .title = row.title,
                                           .enabled = row.enabled,
                                           .helpText = std::string(row.help),
                                           .helpRowHeight = row.helpHeight,
                                           .key = row.key,
                                           .global = true,
                                           .inverted = row.inverted,
                                           .noTag = true,
                                           .action = row.action});
    // The separator's height is counted as well, so the total covers every added row.
    if (row.separatorAfter) height += addPaneSeparator(grid);
  }
  // The button targets this pane through shared_from_this, which needs the pane to be owned by a
  // shared_ptr while it is rebuilt.
  height += addButtonRow(grid, paneButton("Reset App Settings", "reset:", shared_from_this()), kResetRowHeight, 0,
                         platform::GridCellPlacement::center);
  // Hands the accumulated height and the standard pane width to finishRebuild to lay out the grid.
  finishRebuild(*build, GUI::paneContentWidth);
}

void AdvancedViewController::alwaysUseSerialForDisplayPrefsId(platform::Object*) {
  // Only "Proceed", the second button, flips the setting. On "Cancel" nothing is stored.
  if (secondButtonChosen(
          platform::AlertStyle::warning, "Changing display identification",
          "Changing this setting will result in the loss of some settings and you'll have to reassociate "
          "displays. For the best result you should restart the app after proceeding.",
          "Cancel", "Proceed")) {
    prefsToggle(prefsKey(PrefKey::alwaysUseSerialForDisplayPrefsId));
    // Without an app object only the preference changes. Otherwise a pass runs with neither the
    // force nor the full flag.
    if (app) app->configureWithToken(0, AppState::ForcePass::no, AppState::FullPass::no);
  }
  // Runs on both answers, so the checkbox is redrawn from the stored value even when the change
  // was cancelled.
  rebuildPane();
}

void AdvancedViewController::togglePreferenceWithDummyReconnect(platform::Object* sender) {
  // A critical alert. Declining rebuilds the pane so the clicked control shows the unchanged value
  // again.
  if (!secondButtonChosen(platform::AlertStyle::critical, "Do you want to proceed?",
                          "This operation will disconnect and reconnect all currently connected dummies.", "Cancel",
                          "Proceed")) {
    rebuildPane();
    return;
  }
  // When the toggle reports failure, the handler returns with no rebuild and no reconnect.
  if (!togglePreferenceOf(sender)) return;
  rebuildPane();
  // The dummy reconnect is requested only after the pane already shows the new value.
  runFollowUp(FollowUp::dummyReconnect, nullptr);
}

void AdvancedViewController::togglePreferenceWithMenuUpdate(platform::Object* sender) {
  // The menu is refreshed only when the toggle succeeded, but the pane is rebuilt in every case.
  if (togglePreferenceOf(sender)) updateMenu();
  rebuildPane();
}

void AdvancedViewController::togglePreference(platform::Object* sender) {
  // The toggle's result is ignored, and the pane is rebuilt either way.
  togglePreferenceOf(sender);
  rebuildPane();
}

void AdvancedViewController::togglePreferenceWithFullReconfiguration(platform::Object* sender) {
  if (!togglePreferenceOf(sender)) return;
  // Here the rebuild does not happen directly. The lambda captures this and rebuilds only when
  // runFollowUp calls it after the full reconfiguration.
  runFollowUp(FollowUp::fullReconfiguration, nullptr, [this] { rebuildPane(); });
}

void AdvancedViewController::toggleDisplayConnectionManagement(platform::Object*) {
  // No operation connects every display: "Connect" leaves the management on
  // for the person to connect them from the menu first.
  if (advancedSetting(PrefKey::isDisplayConnectionManagement) && app && app->appDisconnectedDisplayCount() != 0 &&
      !secondButtonChosen(platform::AlertStyle::warning, "Some displays are still disconnected!",
                          "Would you like to connect all displays before turning off connection management?", "Connect",
                          "No"))
    return;
  // Trace: management on, two displays disconnected. "Connect" returns above and leaves the
  // setting on; "No" reaches this line and turns it off. With management off, no app, or no
  // disconnected displays, no alert is shown.
  prefsToggle(prefsKey(PrefKey::isDisplayConnectionManagement));
  // A forced full pass follows, unlike the identification switch, which passes no for both flags.
  if (app) app->configureWithToken(0, AppState::ForcePass::yes, AppState::FullPass::yes);
  rebuildPane();
  updateMenu();
}

void AdvancedViewController::radioButton(platform::Object* sender) {
  // When the tag could not be stored, neither the pane nor the menu is refreshed.
  if (!storeRadioTagOf(sender)) return;
  rebuildPane();
  updateMenu();
}

void AdvancedViewController::reset(platform::Object*) {
  // Only the second button, "Reset", continues. On "Cancel" nothing is changed.
  if (!secondButtonChosen(platform::AlertStyle::critical, "Are sure you want to reset app settings?",
                          "This restores the default settings.\n\nPlease note that previously stored custom display "
                          "configurations won't be removed from the system!",
                          "Cancel", "Reset"))
    return;
  // Order of the reset: discard dummies, remove the stored domain, write first-launch defaults,
  // restore dummies, then refresh the menu and the settings panes.
  discardAllDummies();
  log("Cleared dummies");
  // The whole domain goes, the recorded shortcuts with it; override files stay.
  if (!platform::bundleIdentifier().empty()) prefs().removePersistentDomain();
  // Defaults are written even when the removal above was skipped, so existing values may be
  // overwritten rather than cleared.
  applyFirstLaunchDefaults();
  restoreDummies();
  log("Preferences reset complete");
  updateMenu();
  // Repopulates the settings panes after the prefs change, and only then is the final log written.
  refreshSettingsPanes();
  log("Settings and menus repopulated");
}

}  // namespace orvane
