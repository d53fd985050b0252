// The App Menu pane (toolbar title "Menu"): how the status menu looks and
// which of its items show. It switches the menu-bar icon, slider labels,
// header, font and icon options, the app menu icon and the options of the
// resolution slider and of several submenus, and sets one menu level per
// menu item ("Show", "Show when expanded" or "Hide").
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/pref_key.h"
#include "base/prefs.h"
#include "settings/pane_view_controller.h"

namespace orvane {

class AppMenuViewController : public PaneViewController {
 public:
  // One menu-level row: a category (on the first row of a group), the menu
  // item's name, the integer setting that holds its level and the choices.
  struct MenuLevelRow {
    std::string category;
    std::string label;
    PrefKey name = PrefKey::value;
    bool separatorAfter = false;
    std::map<MenuLevel, std::string> options;
  };

  AppMenuViewController();
  std::string kind() const override { return "appMenuViewController"; }

  void rebuildPane() override;
  // Adds a category label, a label and a pop-up of the row's levels (nothing for an absent row).
  void addMenuLevelRow(const std::optional<MenuLevelRow>& row, platform::GridView& grid, double& height);

  // Actions.
  void hideMenuIcon(platform::Object* sender);
  void matchMenuIconWithDisplay(platform::Object* sender);
  void togglePreferenceWithMenuUpdate(platform::Object* sender);
  void togglePreferenceWithMenuImageUpdate(platform::Object* sender);
  void saveStringWithMenuImageUpdate(platform::Object* sender);
  void togglePreference(platform::Object* sender);
  void setMenuLevel(platform::Object* sender);
  void resetLayout(platform::Object* sender);
  void radioButton(platform::Object* sender);
  const ActionTable& actionTable() const override;
};

}  // namespace orvane
