// The General pane: launch at login, automatic update checks, the beta
// channel, a manual update check and, behind a disclosure, crash reporting.
#pragma once

#include "settings/pane_view_controller.h"

namespace orvane {

class GeneralViewController : public PaneViewController {
 public:
  // The pane's height with the privacy section open and closed.
  static constexpr double kHeightWithPrivacy = 388;
  static constexpr double kHeightWithoutPrivacy = 258;

  GeneralViewController();
  std::string kind() const override { return "generalViewController"; }

  // Outlet: the constraint that fixes the pane's height.
  LayoutConstraintOutlet heightConstraint;

  // The pane's height (the constraint, the document and the scroll view)
  // follows whether the privacy section is open.
  void updateHeightConstraint();
  void rebuildPane() override;

  // Actions.
  void togglePreference(platform::Object* sender);
  void toggleStartAtLogin(platform::Object* sender);
  void isBetaChannel(platform::Object* sender);
  void checkForUpdates(platform::Object* sender);
  void disableCrashLogs(platform::Object* sender);
  const ActionTable& actionTable() const override;

 protected:
  void preparePane() override { updateHeightConstraint(); }
};

// Whether the app starts at login, as the system has it: the app's login
// item service from macOS 13 on, the legacy helper before.
bool isStartAtLoginEnabled();

}  // namespace orvane
