// Test fixture of the settings window: the app launched on a fresh simulated
// Mac, and the person's hands on the panes' controls (found again in the
// pane's current grid at every use, as a rebuild replaces them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "platform/sim/system.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/text_field.h"
#include "settings/about_pane.h"
#include "settings/advanced_pane.h"
#include "settings/app_menu_pane.h"
#include "settings/displays_pane.h"
#include "settings/general_pane.h"
#include "settings/keyboard_pane.h"
#include "settings/panes.h"
#include "settings/settings_window.h"
#include "support/lookups.h"
#include "support/recorded.h"

namespace orvane_test {

class SettingsTest : public AppTest {
 protected:
  // `system` is the macOS major version (10 is 10.15).
  void launch(int system = 14) {
    bootMachineFile("three_displays.json");
    if (system == 10)
      platform::sim::setOperatingSystemVersion(10, 15, 0);
    else
      platform::sim::setOperatingSystemVersion(system, 0, 0);
    launchApp();
  }

  // The Settings button of the status menu.
  void pressSettingsButton() {
    platform::Application::shared()->sendAction("prefsClicked:", nullptr, nullptr);
    advance(0);
  }

  // The pane's control with this identifier, else this title.
  template <class T = platform::Button>
  std::shared_ptr<T> control(orvane::PaneViewController& pane, const std::string& idOrTitle,
                             const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return controlNamed<T>(pane.view(), idOrTitle, file, line);
  }
  // The person clicks the button; fails, naming what the pane holds, when it
  // is not there or cannot be clicked.
  ::testing::AssertionResult click(orvane::PaneViewController& pane, const std::string& idOrTitle) {
    auto button = platform::objectAs<platform::Button>(platform::sim::findControl(pane.view(), idOrTitle));
    if (!button)
      return ::testing::AssertionFailure() << "no button \"" << idOrTitle << "\"; " << describeViewTree(pane.view());
    if (!button->isEnabled || button->isHiddenOrHasHiddenAncestor())
      return ::testing::AssertionFailure() << "the button \"" << idOrTitle << "\" is disabled or hidden";
    button->performClick();
    return ::testing::AssertionSuccess();
  }
  std::vector<std::string> dump(orvane::PaneViewController& pane) { return platform::sim::paneDump(*pane.view()); }

  bool stored(orvane::PrefKey key) { return orvane::prefs().boolForKey(orvane::prefsKey(key)); }
  std::int64_t storedInt(orvane::PrefKey key) { return orvane::prefs().integerForKey(orvane::prefsKey(key)); }
};

// The lines of `lines` that contain `text`.
inline std::vector<std::string> linesWith(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::string> out;
  for (auto& line : lines)
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

}  // namespace orvane_test
