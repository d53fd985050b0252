/*
 * Builds a display's DDC input-source submenu from its DDC controller's input sources. Items are
 * ordered by priority 1 to 4; each carries the packed tag from inputSourceTag, the "ddcInput:"
 * action and its priority as a decimal identifier. ddcInputMoreClicked later parses that
 * identifier to fold or unfold the open menu in place. Priorities above the stored unfolded level
 * start hidden. A more-options row at the bottom carries the device's bare tag number, which is
 * how ddcInputMoreClicked finds the device again.
 */
#include "menu/ddc_input_submenu.h"

#include <algorithm>

#include "base/prefs.h"
#include "controls/ddc.h"
#include "menu/color_ddc_actions.h"
#include "menu/submenu_parent.h"
#include "platform/widgets/font.h"
#include "platform/widgets/image_catalog.h"
#include "ui/gui_menu_items.h"
#include "ui/gui_symbol_image.h"
#include "ui/menu_view_more_options.h"

namespace orvane {
namespace {

// Priorities above this are never listed, and when the unfolded level equals it, every listed
// input is visible.
constexpr std::int64_t kLowestPriority = 4;

}  // namespace

std::shared_ptr<platform::MenuItem> makeDDCInputSubmenu(const std::shared_ptr<Device>& device) {
  auto ddc = device ? ddcController(*device) : nullptr;
  if (!ddc || ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwareInputSource)) return nullptr;
  // Raised to at least 1, so priority-1 inputs are always visible, even when nothing has been
  // stored yet.
  const std::int64_t unfolded = std::max<std::int64_t>(device->prefsInteger(PrefKey::ddcInputSourcePriorityShown), 1);
  const bool showIcons = !appPrefsBool(PrefKey::hideMenuIcons);
  const auto sources = ddc->inputSources();
  auto menu = std::make_shared<platform::Menu>();
  // Priority is the outer loop, so items group by priority and keep the sources' own order within
  // a priority. A source with a priority outside 1-4 is never listed.
  for (std::int64_t priority = 1; priority <= kLowestPriority; ++priority) {
    for (const auto& source : sources) {
      if (source.priority != priority) continue;
      auto tag = inputSourceTag(device->tagNumber, source.value);
      // A device tag number too large for its field leaves that input out of the menu.
      if (!tag) continue;
      GUI::MenuItemParams params;
      params.title = source.description;
      params.tag = *tag;
      params.action = "ddcInput:";
      auto item = GUI::makeMenuItem(params);
      item->isHidden = priority > unfolded;
      item->identifier = std::to_string(priority);
      if (showIcons)
        item->image = source.iconName.empty()
                          ? GUI::symbolImage("circle.dashed", "", GUI::SymbolMode::pane, {}, platform::Font::systemFontSize)
                          : platform::imageNamed(source.iconName);
      menu->addItem(item);
    }
  }
  // The check runs before the row is added, so a device with no listable input gets no submenu at
  // all.
  if (menu->numberOfItems() == 0) return nullptr;
  // Matches the symbol ddcInputMoreClicked sets after a click, so the row looks the same for the
  // same unfolded level.
  const std::string rowImage = unfolded == kLowestPriority ? "minus" : "chevron.compact.down";
  auto row = std::make_shared<platform::MenuItem>();
  row->setView(makeMoreOptionsRow("ddcInputMoreClicked:", false, device->tagNumber, rowImage, rowImage));
  menu->addItem(row);
  return makeSubmenuParent("DDC Input Source", "list.bullet.below.rectangle", menu);
}

}  // namespace orvane
