// The items of a display's mode and arrangement submenus beside the parents
// and text lines of submenu_parent.h: plain action items and mode items, the
// tag that names a display and a value at once, and the descending sorts of
// mode lists.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "display/display_resolution.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/menu_item.h"

namespace orvane {

class Display;

// An enabled item sending `action` with `tag`; `imageName` is shown as given
// (callers pass menuIconName(...) where "hideMenuIcons" applies).
std::shared_ptr<platform::MenuItem> actionItem(const std::string& title, const std::string& action,
                                               std::optional<std::int64_t> tag, const std::string& imageName);

// The display's tag number with `value` in the value field; none when the
// value does not fit its 24 bits (the item is then left out).
std::optional<std::int64_t> displayValueTag(const Display& display, std::int64_t value);

// A mode of the display as a state item sending "displayResolution:" with
// the mode number, its check mark on when `on`. Nothing when the mode number
// does not fit a tag.
std::shared_ptr<platform::MenuItem> modeItem(const Display& display, std::int64_t modeNumber,
                                             const std::string& title, bool on);

// Stable sorts of a mode list by one field, largest first.
template <class Field>
void sortDescending(ResolutionList& list, Field field) {
  std::stable_sort(list.begin(), list.end(),
                   [&](const ResolutionEntry& a, const ResolutionEntry& b) { return field(a.second) > field(b.second); });
}

}  // namespace orvane
