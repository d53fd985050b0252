// The kinds of item the submenus of a display's entry are made of: holders
// that carry a submenu, section headers and warning lines, plain action items
// and mode items; and the tag that names a display and a value at once.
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

// Whether "hideMenuIcons" leaves the symbol images out of ordinary items.
bool menuIconsHidden();
// `name`, or empty (no image) when "hideMenuIcons" is set.
std::string menuSymbol(const std::string& name);

// An item with a title, no action and an empty key equivalent, carrying
// `submenu`; its image is the symbol `imageName` unless "hideMenuIcons" is set.
std::shared_ptr<platform::MenuItem> holderItem(const std::string& title, const std::string& imageName,
                                               const std::shared_ptr<platform::Menu>& submenu);
// A section's header line: bold 13-point system font in the header text colour.
std::shared_ptr<platform::MenuItem> sectionHeaderItem(const std::string& title);
// A warning line under a submenu's commands: regular 11-point system font in
// the header text colour.
std::shared_ptr<platform::MenuItem> warningLineItem(const std::string& title);
// An enabled item sending `action` with `tag`; `imageName` is shown as given
// (callers pass menuSymbol(...) where "hideMenuIcons" applies).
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
