#include "menu/mode_submenus.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/prefs.h"
#include "display/display.h"
#include "display/resolution_order.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"
#include "platform/graphics/displays.h"
#include "ui/gui_menu_items.h"

namespace orvane {
namespace {

bool hiddenForMirrorTarget(const Display& display) {
  return display.mirroring.isMirrorTarget && !appPrefsBool(PrefKey::allowResolutionMenuForMirrorTarget);
}

// The names of one submenu of alternatives.
struct AlternativesNames {
  std::string title;
  std::string image;
  std::string moreTitle;
  ResolutionTitleStyle moreStyle;
};

// The submenu of the values `keyOf` gives (a rate text or a depth): one item
// per run of equal values among `candidates`, then the modes of every value
// not seen under a further submenu. Nothing when it holds fewer than two items.
// The item of the display's `current` value is checked.
template <class Key, class KeyOf, class TitleOf>
std::shared_ptr<platform::MenuItem> alternativesSubmenu(const Display& display, const ResolutionList& candidates,
                                                        const Key& current, KeyOf keyOf, TitleOf titleOf,
                                                        const AlternativesNames& names) {
  auto menu = std::make_shared<platform::Menu>();
  // Only a value equal to the one just before is dropped: a value that comes
  // back after another makes an item again.
  Key previous{};
  std::vector<Key> seen;
  for (const auto& [number, mode] : candidates) {
    const Key key = keyOf(mode);
    if (key != previous)
      if (auto item = modeItem(display, number, titleOf(key), key == current)) menu->addItem(item);
    previous = key;
    seen.push_back(key);
  }

  const bool lessThan720p = appPrefsBool(PrefKey::enableLessThan720p);
  ResolutionList others;
  for (const auto& entry : resolutionList(display.resolutions))
    if (std::find(seen.begin(), seen.end(), keyOf(entry.second)) == seen.end() &&
        (entry.second.height >= 720 || lessThan720p))
      others.push_back(entry);
  if (!others.empty()) {
    sortDescending(others, keyOf);
    sortDescending(others, [](const DisplayResolution& m) { return m.height; });
    sortDescending(others, [](const DisplayResolution& m) { return m.width; });
    const bool allowInvalid = appPrefsBool(PrefKey::allowInvalidResolutions);
    auto more = std::make_shared<platform::Menu>();
    for (const auto& [number, mode] : others) {
      if (mode.isInvalid && !allowInvalid) continue;
      if (auto item = modeItem(display, number, display.resolutionTitle(number, names.moreStyle), mode.isActive))
        more->addItem(item);
    }
    menu->addItem(platform::MenuItem::separator());
    menu->addItem(makeSubmenuParent(names.moreTitle, "ellipsis.circle", more));
  }
  if (menu->numberOfItems() < 2) return nullptr;
  return makeSubmenuParent(names.title, names.image, menu);
}

// The display's alternatives (its current size, density and safety) that
// `keep` accepts, in ascending mode number.
template <class Keep>
ResolutionList alternatives(const Display& display, Keep keep) {
  ResolutionList out;
  for (const auto& entry : resolutionList(display.resolutionAlternatives))
    if (keep(entry.second)) out.push_back(entry);
  return out;
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeRefreshRateSubmenu(const std::shared_ptr<Display>& display) {
  if (!display || hiddenForMirrorTarget(*display)) return nullptr;
  const DisplayCurrentMode& current = display->currentMode;
  ResolutionList candidates =
      alternatives(*display, [&](const DisplayResolution& m) { return m.bitsPerSample == current.bitsPerSample; });
  sortDescending(candidates, [](const DisplayResolution& m) { return m.refreshRate; });
  return alternativesSubmenu(
      *display, candidates, current.refreshString, [](const DisplayResolution& m) { return m.refreshString; },
      [](const std::string& rate) { return rate; },
      {"Refresh Rate", "square.stack.3d.forward.dottedline", "More Refresh Rates",
       {.includeRefreshAndDepth = true, .includeDPI = true, .refreshFirst = true}});
}

std::shared_ptr<platform::MenuItem> makeColorDepthSubmenu(const std::shared_ptr<Display>& display) {
  if (!display || hiddenForMirrorTarget(*display)) return nullptr;
  const DisplayCurrentMode& current = display->currentMode;
  ResolutionList candidates =
      alternatives(*display, [&](const DisplayResolution& m) { return m.refreshString == current.refreshString; });
  sortDescending(candidates, [](const DisplayResolution& m) { return m.bitsPerSample; });
  return alternativesSubmenu(
      *display, candidates, current.bitsPerSample, [](const DisplayResolution& m) { return m.bitsPerSample; },
      [](std::uint32_t depth) { return std::to_string(depth) + " bpc"; },
      {"Color Depth", "paintpalette", "More Color Depths",
       {.includeRefreshAndDepth = true, .includeDPI = true, .depthFirst = true}});
}

std::shared_ptr<platform::MenuItem> makeRotationSubmenu(const std::shared_ptr<Display>& display) {
  if (!display || !display->canChangeOrientation) return nullptr;
  // The system may report an angle between quarter turns: it checks no item.
  const double reported = platform::displayRotation(display->identifier);
  const std::int64_t rotation = std::isfinite(reported) ? static_cast<std::int64_t>(std::trunc(reported)) : -1;
  struct Turn {
    const char* title;
    std::int64_t degrees;
  };
  static constexpr Turn kTurns[] = {{"No Screen Rotation", 0},
                                    {"Rotate Screen by 90°", 90},
                                    {"Rotate Screen by 180°", 180},
                                    {"Rotate Screen by 270°", 270}};
  auto menu = std::make_shared<platform::Menu>();
  for (const auto& turn : kTurns) {
    GUI::StateMenuItemParams params;
    params.on = rotation == turn.degrees;
    params.title = turn.title;
    params.tag = displayValueTag(*display, turn.degrees);
    params.action = "displayOrientation:";
    menu->addItem(GUI::makeStateMenuItem(params));
  }
  return makeSubmenuParent("Screen Rotation", "rotate.right", menu);
}

}  // namespace orvane
