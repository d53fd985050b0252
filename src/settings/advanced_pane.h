// The Advanced pane: app-wide switches of display identification, restoring
// at start and wake, colour tables and HDR upscaling, dummies around sleep
// and lock, full-screen streams, and the reset of all settings. Switching the
// display identification, a setting that needs the dummies reconnected and
// the reset ask the user first.
#pragma once

#include "settings/pane_view_controller.h"

namespace orvane {

class AdvancedViewController : public PaneViewController {
 public:
  AdvancedViewController() : PaneViewController("Advanced", "Advanced", "gearshape.2") {}
  std::string kind() const override { return "advancedViewController"; }

  void rebuildPane() override;

  // Actions.
  void alwaysUseSerialForDisplayPrefsId(platform::Object* sender);
  void togglePreferenceWithDummyReconnect(platform::Object* sender);
  void togglePreferenceWithMenuUpdate(platform::Object* sender);
  void togglePreference(platform::Object* sender);
  void togglePreferenceWithFullReconfiguration(platform::Object* sender);
  // Sent by no row: flips display connection management (asking first when
  // displays the app disconnected remain) and runs a forced full pass.
  void toggleDisplayConnectionManagement(platform::Object* sender);
  void radioButton(platform::Object* sender);
  void reset(platform::Object* sender);
  const ActionTable& actionTable() const override;
};

}  // namespace orvane
