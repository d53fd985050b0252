/*
 * Appends the Tools section to the items of the rebuild under way. It first adds a header view.
 * Unless the section is collapsed, it then adds the level-gated submenus for dummies and system
 * colours, an accessibility setup item when one is needed, an update check when the tools sit in
 * the icon row, and the more-options control. It answers whether the section was collapsed.
 */
#include "menu/tools_section.h"

#include "base/prefs.h"
#include "keyboard/accessibility_need.h"
#include "menu/menu_header.h"
#include "menu/menu_rebuild.h"
#include "menu/status_menu.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"
#include "menu/tools_submenus.h"
#include "menu/updater_target.h"
#include "platform/widgets/font.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

bool toolsSetting(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

}  // namespace

bool makeToolsSection(bool noUpperBorder) {
  const bool collapsed = toolsSetting(PrefKey::isToolsMenuCollapsed);
  MenuHeaderParams params;
  params.title = "Tools";
  params.image = GUI::symbolImage("ellipsis.circle.fill", "", GUI::SymbolMode::menuHeader, {},
                                  platform::Font::systemFontSize);
  params.noUpperBorder = noUpperBorder;
  params.isCollapsed = collapsed;
  // The count taken before the header marks where this section's items begin in menuItems(). It is
  // handed to appendMoreOptions together with the more-options setting.
  const std::size_t start = menuItems().size();
  appendViewItem(makeMenuHeader(params));
  // A collapsed section keeps only its header and answers true.
  if (collapsed) return true;

  appendLevelItem(PrefKey::menuLevelCreateNewDummy, nullptr, makeCreateDummySubmenu);
  appendLevelItem(PrefKey::menuLevelManageDummies, nullptr, makeManageDummiesSubmenu);
  appendLevelItem(PrefKey::menuLevelBlueLight, nullptr, makeSystemColorsSubmenu);
  // Never folded away: it has no menu level.
  if (isAccessibilityPromptNeeded())
    menuItems().push_back(actionItem("Set Up Accessibility", "checkAccessibilityPrivileges:", std::nullopt,
                                     menuIconName("keyboard.badge.ellipsis")));
  // With the tools in the icon row, that row's middle button opens the
  // section instead of checking for updates, so the section offers the check.
  if (toolsSetting(PrefKey::collapseToolsMenuToIconRow))
    appendLevelItem(PrefKey::menuLevelCheckForUpdates, nullptr, [] {
      auto item = actionItem("Check for Updates", "checkForUpdates:", std::nullopt,
                             menuIconName("arrow.triangle.2.circlepath"));
      // Unlike the section's other items, this one gets an explicit target, the updater's, for its
      // "checkForUpdates:" action.
      item->setTarget(updaterTarget());
      return item;
    });
  appendMoreOptions(0, toolsSetting(PrefKey::isToolsMoreOptions), start);
  return false;
}

}  // namespace orvane
