#include "menu/menu_rebuild.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/device_entry.h"
#include "menu/menu_bottom_icons.h"
#include "menu/menu_order.h"
#include "menu/rebuild_cache.h"
#include "menu/status_menu.h"
#include "menu/tools_section.h"
#include "ui/gui_menu_items.h"
#include "ui/menu_view.h"
#include "ui/menu_view_more_options.h"
#include "ui/slider.h"
#include "virtual/dummy.h"

namespace orvane {
namespace {

// The first three fields of an identifier split at "," (the third holds the
// rest of it), and how many fields it has, up to three.
struct IdentifierFields {
  std::string_view level, owner, height;
  std::size_t count = 0;
};
IdentifierFields identifierFields(std::string_view identifier) {
  IdentifierFields fields;
  const auto first = identifier.find(',');
  fields.level = identifier.substr(0, first);
  fields.count = 1;
  if (first == std::string_view::npos) return fields;
  const auto second = identifier.find(',', first + 1);
  fields.owner = identifier.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
  fields.count = 2;
  if (second == std::string_view::npos) return fields;
  const auto third = identifier.find(',', second + 1);
  fields.height = identifier.substr(second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
  fields.count = 3;
  return fields;
}

// A view height written in an identifier: the whole field must be a finite
// number (no blanks around it).
std::optional<double> heightField(std::string_view text) {
  float value = 0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The item's visibility is set to the other value first and then to the
// final one, so that an open menu notices the change.
void setHidden(platform::MenuItem& item, bool hidden) {
  item.isHidden = !hidden;
  item.isHidden = hidden;
}

void setViewHeight(platform::View& view, double height) {
  view.setFrameSize({view.frame().size.width, height});
}

// A virtual display shown as its display: connected, with a display ID.
bool isShownAsDisplay(const Dummy& dummy) {
  return dummy.prefsBool(PrefKey::isConnected) && dummy.virtualDisplay && dummy.virtualDisplay->displayID() != 0;
}

void append(const std::shared_ptr<platform::MenuItem>& item) { menuItems().push_back(item); }

}  // namespace

std::optional<std::string> menuLevelIdentifier(PrefKey key, const Device* device, double viewHeight) {
  const MenuLevel level = storedMenuLevel(key);
  if (level == MenuLevel::hide) return std::nullopt;
  std::string identifier = level == MenuLevel::show ? "l," : "m,";
  identifier += std::to_string(device ? device->tagNumber : 0);
  if (viewHeight != 0) identifier += "," + describe(viewHeight);
  return identifier;
}

bool hasMoreOptionItems(std::span<const std::shared_ptr<platform::MenuItem>> items, std::int64_t tag) {
  const std::string tagText = std::to_string(tag);
  for (const auto& item : items) {
    if (!item->identifier) continue;
    const auto fields = identifierFields(*item->identifier);
    if (fields.count < 2 || fields.owner != tagText) continue;
    if (fields.level == "m") return true;
  }
  return false;
}

void applyMoreOptions(std::span<const std::shared_ptr<platform::MenuItem>> items, std::int64_t tag, bool isMore) {
  const std::string tagText = std::to_string(tag);
  bool lastShownPlain = false;
  for (const auto& item : items) {
    if (!item->identifier) continue;
    const auto fields = identifierFields(*item->identifier);
    if (fields.count < 2 || fields.owner != tagText) continue;
    if (!isMore && fields.level == "m") {
      // A view item folds to height 0 and stays in the menu; others hide.
      if (fields.count >= 3) {
        if (auto view = item->view()) setViewHeight(*view, 0);
      } else {
        setHidden(*item, true);
      }
      continue;
    }
    if (item->isSeparatorItem()) {
      setHidden(*item, !lastShownPlain);
      lastShownPlain = false;
    } else if (fields.count < 3) {
      setHidden(*item, false);
      lastShownPlain = true;
    } else if (auto height = heightField(fields.height); height && *height != 0 && item->view()) {
      setViewHeight(*item->view(), *height);
      lastShownPlain = false;
    }
  }
}

std::shared_ptr<platform::MenuItem> appendViewItem(const std::shared_ptr<platform::View>& view) {
  menuViews().push_back(view);
  auto item = std::make_shared<platform::MenuItem>();
  item->setView(view);
  menuItems().push_back(item);
  return item;
}

void appendMoreOptions(std::int64_t tag, bool isMore, std::size_t from) {
  const auto owned = std::span(menuItems()).subspan(std::min(from, menuItems().size()));
  applyMoreOptions(owned, tag, isMore);
  if (hasMoreOptionItems(owned, tag)) appendViewItem(makeMoreOptionsRow("moreOptionsClicked:", isMore, tag));
}

void removeAllMenuItems(platform::Menu& menu) {
  // Every item leaves at once, as one by one would leave them.
  menu.removeAllItems();
}

void resizeMenuViews() {
  auto menu = statusMenu();
  // The menu is as wide as its widest title or view. Each step below sets a
  // view of the menu to that width (or a view inside one narrower), so the
  // width read before a step is the width after it: read once, it is the
  // width every step would read afresh, without measuring every title again
  // for each of the many views of a menu with many displays.
  const double menuWidth = menu->size().width;
  auto width = [&] { return menuWidth; };
  for (const auto& slider : menuSliders()) {
    if (!slider) continue;
    if (slider->view) slider->view->setFrameSize({width(), slider->view->frame().size.height});
    if (slider->keenSlider) slider->keenSlider->setFrameSize({width() - 26, slider->keenSlider->frame().size.height});
    if (slider->valueBoxRight)
      slider->valueBoxRight->setFrameSize({width() - 58, slider->valueBoxRight->frame().size.height});
    if (slider->valueBoxLeft)
      slider->valueBoxLeft->setFrameSize({width() - 58, slider->valueBoxLeft->frame().size.height});
  }
  for (const auto& view : menuViews()) {
    if (auto menuView = std::dynamic_pointer_cast<MenuView>(view))
      menuView->layout(width(), false);
    else if (view)
      view->setFrameSize({width(), view->frame().size.height});
  }
}

void updateMenu() {
  auto menu = statusMenu();
  menu->font = platform::Font::systemFont(platform::Font::systemFontSize, appPrefsBool(PrefKey::isLightMenuFonts)
                                                                            ? platform::FontWeight::light
                                                                            : platform::FontWeight::regular);
  log("Menu update");
  // What every entry reads of the displays, worked out once for the whole rebuild.
  RebuildCache cache;
  menuItems().clear();
  menuSliders().clear();
  menuViews().clear();

  // A hidden first item: the menu keeps its icon column even when no item shows an image.
  auto first = GUI::makeMenuItem({.title = "", .action = platform::emptySelector(),
                                  .imageName = "rectangle.and.pencil.and.ellipsis"});
  first->isHidden = true;
  append(first);

  // The devices that can get an entry: the displays, and the virtual
  // displays not shown as displays (hidden ones count too).
  auto displays = allDisplays(IncludeMementos::no);
  auto dummies = allDummies();
  std::size_t count = displays.size();
  for (const auto& dummy : dummies)
    if (!isShownAsDisplay(*dummy)) ++count;
  bool hideHeaders = false;
  if (count < 2 && appPrefsBool(PrefKey::hideHeaderWithOneDevice)) {
    auto spacer = std::make_shared<platform::MenuItem>();
    spacer->setView(std::make_shared<platform::View>(platform::makeRect(0, 0, 1, 5)));
    append(spacer);
    hideHeaders = true;
  }

  bool headerOnly = false;
  std::stable_sort(displays.begin(), displays.end(),
                   [](const auto& a, const auto& b) { return isDisplayOrderedBefore(*a, *b); });
  for (const auto& display : displays)
    if (!display->prefsBool(PrefKey::isHiddenFromMenu)) headerOnly = updateMenuDeviceEntry(display, hideHeaders, headerOnly);
  std::stable_sort(dummies.begin(), dummies.end(),
                   [](const auto& a, const auto& b) { return isDummyOrderedBefore(*a, *b); });
  for (const auto& dummy : dummies)
    if (!isShownAsDisplay(*dummy) && !dummy->prefsBool(PrefKey::isHiddenFromMenu))
      headerOnly = updateMenuDeviceEntry(dummy, hideHeaders, headerOnly);

  if (!(appPrefsBool(PrefKey::isToolsMenuCollapsed) && appPrefsBool(PrefKey::collapseToolsMenuToIconRow)))
    headerOnly = makeToolsSection(headerOnly);

  auto bottom = std::make_shared<MenuViewBottomIcons>(platform::makeRect(0, 0, 110, menuIconButtonSize + 15));
  bottom->previousCollapsed = headerOnly;
  appendViewItem(bottom);

  removeAllMenuItems(*menu);
  menu->reserveItems(menuItems().size());
  for (const auto& item : menuItems()) menu->addItem(item);
  resizeMenuViews();
}

}  // namespace orvane
