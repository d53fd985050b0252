/*
 * Builds the General pane's rows and handles their actions. Each rebuild begins with beginRebuild,
 * adds rows to its grid while summing their heights into the build's running height, and ends with
 * finishRebuild. The pane's height and the privacy rows follow the showAdditionalPrivacySettings
 * setting. Every handler except checkForUpdates changes a setting or the login item and then
 * rebuilds, so the checkboxes show the new state.
 */
#include "settings/general_pane.h"

#include "base/app_state.h"
#include "base/crash_reporting.h"
#include "base/log.h"
#include "base/prefs.h"
#include "platform/system/crash_reporter.h"
#include "platform/system/launch_at_login.h"
#include "platform/system/system_info.h"
#include "settings/login_items.h"
#include "settings/pane_bindings.h"
#include "ui/gui_grid_rows.h"

namespace orvane {
namespace {

// A null view is ignored; only the height changes, and the origin and width are kept.
void setHeight(platform::View* view, double height) {
  if (!view) return;
  auto frame = view->frame();
  frame.size.height = height;
  view->setFrame(frame);
}

}  // namespace

// From macOS 13 on the state is read from the app's login item status; earlier systems ask the
// legacy helper.
bool isStartAtLoginEnabled() {
  if (platform::isOperatingSystemAtLeast(13))
    return platform::mainAppLoginItemStatus() == platform::LoginItemStatus::enabled;
  return isLegacyLoginItemEnabled();
}

GeneralViewController::GeneralViewController() : PaneViewController("General", "General", "switch.2") {}

// Built once; every action string a row of this pane sends must be listed here, or its handler is
// never reached.
const platform::Responder::ActionTable& GeneralViewController::actionTable() const {
  static const ActionTable table = {
      {"togglePreference:", handler(&GeneralViewController::togglePreference)},
      {"toggleStartAtLogin:", handler(&GeneralViewController::toggleStartAtLogin)},
      {"isBetaChannel:", handler(&GeneralViewController::isBetaChannel)},
      {"checkForUpdates:", handler(&GeneralViewController::checkForUpdates)},
      {"disableCrashLogs:", handler(&GeneralViewController::disableCrashLogs)},
  };
  return table;
}

void GeneralViewController::updateHeightConstraint() {
  // 388 with the privacy section open and 258 with it closed, applied alike to the constraint, the
  // document view and the scroll view.
  const double height =
      appPrefsBool(PrefKey::showAdditionalPrivacySettings) ? kHeightWithPrivacy : kHeightWithoutPrivacy;
  heightConstraint.setConstant(height);
  setHeight(scrolledView.get(), height);
  setHeight(scrollerView.get(), height);
}

void GeneralViewController::rebuildPane() {
  auto build = beginRebuild();
  // When beginRebuild gives nothing, the pane is left as it is, its height included.
  if (!build) return;
  // The height is set before the rows are added, so the scroll views match whether the privacy
  // section is open.
  updateHeightConstraint();
  auto& grid = *build->grid;
  double& height = build->height;

  // The checkbox state comes from the system through isStartAtLoginEnabled rather than from a
  // stored setting.
  height += GUI::addCheckboxRow(grid, {.label = "Application:",
                                       .title = "Automatically launch on login",
                                       .helpText = "You can also drag the app to Login Items under System Settings / General.",
                                       .state = isStartAtLoginEnabled(),
                                       .identifier = "startAtLogin",
                                       .noTag = true,
                                       .action = "toggleStartAtLogin:"});
  height += addPaneSeparator(grid);
  height += GUI::addCheckboxRow(grid, {.label = "Updates & privacy:",
                                       .title = "Automatically check for updates",
                                       .helpText = "Periodically check for updates upon and notify if there is an update available.",
                                       .key = PrefKey::updaterAutomaticChecks,
                                       .global = true,
                                       .noTag = true,
                                       .action = "togglePreference:"});
  height += GUI::addCheckboxRow(
      grid, {.title = "Receive beta updates",
             .helpText = "Try the latest features by enrolling as a beta tester. If you are running a beta version, you'll "
                         "receive beta updates no matter what until the next stable release.",
             .helpRowHeight = 28,
             .key = PrefKey::isBetaChannel,
             .global = true,
             .noTag = true,
             .action = "togglePreference:"});
  height += addButtonRow(grid, paneButton("Check for Updates Now", "checkForUpdates:", shared_from_this()), 20, 5,
                         platform::GridCellPlacement::center);
  // The disclosure row takes the running height and the open sections as arguments instead of
  // returning a height.
  GUI::addDisclosureRow(height, build->sections, grid,
                        {.title = "Show additional privacy settings",
                         .key = PrefKey::showAdditionalPrivacySettings,
                         .global = true,
                         .noTag = true,
                         .action = "togglePreference:"});
  if (appPrefsBool(PrefKey::showAdditionalPrivacySettings)) {
    height += GUI::addCheckboxRow(grid, {.label = "Privacy:",
                                         .title = "Disable crash reporting",
                                         .helpText = "Forbid sending crash logs to the developer automatically. Crash logs do "
                                                     "not contain any personal data but may contain hardware specific data.",
                                         .helpRowHeight = 28,
                                         .key = PrefKey::disableCrashLogs,
                                         .global = true,
                                         .noTag = true,
                                         .action = "disableCrashLogs:",
                                         .small = true});
    // Closes the section that the disclosure row opened, after its single checkbox; when the
    // disclosure is closed, this step is skipped.
    GUI::closeSection(height, build->sections, grid);
  }
  // Passes the view's current height to finishRebuild.
  finishRebuild(*build, view()->frame().size.height);
}

void GeneralViewController::togglePreference(platform::Object* sender) {
  togglePreferenceOf(sender);
  rebuildPane();
}

void GeneralViewController::toggleStartAtLogin(platform::Object*) {
  // The qualified name calls the free function; an unqualified call here would find this member
  // and call itself.
  orvane::toggleStartAtLogin();
  rebuildPane();
}

void GeneralViewController::isBetaChannel(platform::Object*) {
  // Toggles the app-wide key directly and ignores the sender.
  prefsToggle(prefsKey(PrefKey::isBetaChannel));
  rebuildPane();
}

void GeneralViewController::checkForUpdates(platform::Object*) {
  // Does nothing when the app or its updater controller is missing, and never rebuilds the pane.
  if (app && app->updaterController) app->updaterController->checkForUpdates();
}

void GeneralViewController::disableCrashLogs(platform::Object*) {
  // prefsToggle's result is taken as the new value of disableCrashLogs: true stops the crash
  // reporter and logs it, false starts crash reporting again.
  if (prefsToggle(prefsKey(PrefKey::disableCrashLogs))) {
    platform::stopCrashReporter();
    log("Crash reporting stopped");
  } else {
    startCrashReporting();
  }
  rebuildPane();
}

}  // namespace orvane
