// The whole rebuild of the status menu and what it shares with the entry
// builders and the actions: the menu levels and the identifiers of optional
// items, the in-place folding of the items shown only when expanded, and the
// fitting of sliders and custom views to the menu's width.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/pref_key.h"
#include "menu/status_menu.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane {

class Device;

// The identifier of an optional item, from the menu level stored under `key`
// (base/prefs.h): "l" (MenuLevel::show) or "m" (any other level but hide), the
// owner's tag number (0 without a device) and, for an item with a custom view
// of non-zero height, that height as a Double's description ("m,3,44.0"); none
// at MenuLevel::hide.
std::optional<std::string> menuLevelIdentifier(PrefKey key, const Device* device, double viewHeight = 0);
inline std::optional<std::string> menuLevelIdentifier(PrefKey key, const std::shared_ptr<Device>& device,
                                                      double viewHeight = 0) {
  return menuLevelIdentifier(key, device.get(), viewHeight);
}

// Shows or hides, in place, the "m" items of the owner with `tag`: hidden
// view items keep their item and get height 0, shown ones get back the
// height of their identifier; a separator shows only right after a plain item.
void applyMoreOptions(std::span<const std::shared_ptr<platform::MenuItem>> items, std::int64_t tag, bool isMore);
inline void applyMoreOptions(const std::vector<std::shared_ptr<platform::MenuItem>>& items, std::int64_t tag,
                             bool isMore) {
  applyMoreOptions(std::span(items), tag, isMore);
}
// Whether some item of `items` is an "m" item of the owner with `tag`.
bool hasMoreOptionItems(std::span<const std::shared_ptr<platform::MenuItem>> items, std::int64_t tag);
inline bool hasMoreOptionItems(const std::vector<std::shared_ptr<platform::MenuItem>>& items, std::int64_t tag) {
  return hasMoreOptionItems(std::span(items), tag);
}
// The pieces the builders share while a rebuild collects the menu:
// Appends `view` to menuViews() and a new item carrying it to menuItems(); answers the item.
std::shared_ptr<platform::MenuItem> appendViewItem(const std::shared_ptr<platform::View>& view);
// Appends the item `build` gives (if any) with the identifier of `level` for
// `owner`; builds nothing at MenuLevel::hide.
template <class Builder>
void appendLevelItem(PrefKey level, const Device* owner, Builder build) {
  auto identifier = menuLevelIdentifier(level, owner);
  if (!identifier) return;
  if (auto item = build()) {
    item->identifier = identifier;
    menuItems().push_back(item);
  }
}
// Folds or unfolds the owner's "m" items as `isMore` says and, when it has
// some, appends its more-options row. The owner's items are those collected
// from index `from` on (an owner's items are collected together).
void appendMoreOptions(std::int64_t tag, bool isMore, std::size_t from);

// Removes every item of the menu.
void removeAllMenuItems(platform::Menu& menu);
// Fits the sliders and custom views of the shown menu to the menu's width.
void resizeMenuViews();

}  // namespace orvane
