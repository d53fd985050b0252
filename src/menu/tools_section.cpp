#include "menu/tools_section.h"

#include "base/prefs.h"
#include "menu/menu_header.h"
#include "menu/menu_rebuild.h"
#include "menu/status_menu.h"
#include "menu/tools_submenus.h"
#include "platform/widgets/font.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

bool prefsBool(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

}  // namespace

bool makeToolsSection(bool noUpperBorder) {
  const bool collapsed = prefsBool(PrefKey::isToolsMenuCollapsed);
  MenuHeaderParams params;
  params.title = "Tools";
  params.image = GUI::symbolImage("ellipsis.circle.fill", "", GUI::SymbolMode::menuHeader, {},
                                  platform::Font::systemFontSize);
  params.noUpperBorder = noUpperBorder;
  params.isCollapsed = collapsed;
  appendViewItem(makeMenuHeader(params));
  if (collapsed) return true;

  appendLevelItem(PrefKey::menuLevelCreateNewDummy, nullptr, makeCreateDummySubmenu);
  appendLevelItem(PrefKey::menuLevelManageDummies, nullptr, makeManageDummiesSubmenu);
  appendLevelItem(PrefKey::menuLevelBlueLight, nullptr, makeSystemColorsSubmenu);
  appendMoreOptions(0, prefsBool(PrefKey::isToolsMoreOptions));
  return false;
}

}  // namespace orvane
