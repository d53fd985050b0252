/*
 * Builds the "Set Resolution" submenu of one display, reading its favourites, reference modes and
 * mode table without changing them. makeResolutionSubmenu reads the settings once into
 * ResolutionMenuOptions and fills one menu in order: favourites with their save and remove
 * submenus, the default, native and halved-native modes, an undo item, and then the HiDPI and
 * LoDPI lists. Each selectable item carries an action name and a tag from displayValueTag. Where
 * the tag is checked, a mode whose tag is empty gets no item. The set of mode numbers listed so
 * far is shared by both lists, so "More Resolutions" gets exactly the modes they left out.
 */
#include "menu/resolution_submenu.h"

#include <set>

#include "base/prefs.h"
#include "display/display.h"
#include "display/resolution_order.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"
#include "ui/gui_menu_items.h"

namespace orvane {
namespace {

// The settings that shape the submenu, read once per build.
struct ResolutionMenuOptions {
  // The default member initializers read the preferences when the struct is built, so each submenu
  // build takes one snapshot of them.
  bool additional = appPrefsBool(PrefKey::additionalResolutionOptions);
  bool allowInvalid = appPrefsBool(PrefKey::allowInvalidResolutions);
  bool lessThan720p = appPrefsBool(PrefKey::enableLessThan720p);
  bool hideLowResolution = appPrefsBool(PrefKey::hideLowResolutionOption);
};

// A section's header: bold 13-point text in the header text colour.
std::shared_ptr<platform::MenuItem> headerLine(const std::string& title) {
  return makeTextLine(title, TextLineWeight::bold, 13);
}

// Skips the null that modeItem returns when it makes no item for a mode.
void add(platform::Menu& menu, const std::shared_ptr<platform::MenuItem>& item) {
  if (item) menu.addItem(item);
}

// A numbered symbol ("3.circle"), filled when it stands for the active mode.
std::string circledSymbol(const std::string& letter, bool active) {
  // For example, letter "3" and active gives menuIconName("3.circle.fill").
  return menuIconName(letter + ".circle" + (active ? ".fill" : ""));
}

// "2560x1440 HiDPI, 60Hz", with the depth when the option asks for it, and
// the marks of a favourite that no current mode matches exactly or at all.
std::string favoriteTitle(const DisplayResolutionFavorite& favorite, const ResolutionMenuOptions& options) {
  const DisplayResolution& r = favorite.resolution;
  std::string title = std::to_string(r.width) + "x" + std::to_string(r.height) + (r.hiDPI ? " HiDPI" : " LoDPI") +
                      ", " + r.refreshString;
  if (options.additional) title += ", " + std::to_string(r.bitsPerSample) + " bpc";
  // Any perfectMatch value other than exactly true adds the mark.
  if (favorite.perfectMatch != true) title += " - Alternative";
  return title;
}

// The favourites, the submenu that saves the current mode as one and the one
// that removes them.
void addFavorites(platform::Menu& menu, const Display& display, const ResolutionMenuOptions& options) {
  menu.addItem(headerLine("Favorites"));
  const auto& favorites = display.resolutionFavorites;
  for (const auto& [number, favorite] : favorites) {
    const std::string n = std::to_string(number);
    // A favourite with a mode to switch to selects that mode, filled when it is the display's
    // current mode. Otherwise it shows disabled, with "Unavailable" appended.
    if (favorite.actionableDisplayNumber) {
      const std::int64_t mode = *favorite.actionableDisplayNumber;
      if (auto tag = displayValueTag(display, mode))
        menu.addItem(actionItem(favoriteTitle(favorite, options), "displayResolution:", tag,
                                circledSymbol(n, mode == display.resolutionModeNumber)));
    } else {
      GUI::MenuItemParams params;
      params.title = favoriteTitle(favorite, options) + " - Unavailable";
      params.imageName = circledSymbol(n, false);
      params.enabled = false;
      menu.addItem(GUI::makeMenuItem(params));
    }
  }

  auto save = std::make_shared<platform::Menu>();
  // The save slots are always 1 to 5, and a slot already holding a favourite is marked
  // "(Override)".
  for (std::int64_t number = 1; number <= 5; ++number) {
    const std::string n = std::to_string(number);
    save->addItem(actionItem("Favorite " + n + (favorites.contains(number) ? " (Override)" : ""), "saveFavorite:",
                             displayValueTag(display, number), circledSymbol(n, false)));
  }
  save->addItem(platform::MenuItem::separator());
  menu.addItem(makeSubmenuParent("Set Current As", "plus.circle", save));

  if (!favorites.empty()) {
    auto remove = std::make_shared<platform::Menu>();
    for (const auto& [number, favorite] : favorites)
      if (auto tag = displayValueTag(display, number))
        remove->addItem(actionItem("Favorite " + std::to_string(number), "removeFavorite:", tag,
                                   circledSymbol(std::to_string(number), false)));
    remove->addItem(platform::MenuItem::separator());
    // "Remove All" uses the same action as the single removals, with the value 0 in its tag.
    remove->addItem(actionItem("Remove All", "removeFavorite:", displayValueTag(display, 0), menuIconName("trash")));
    menu.addItem(makeSubmenuParent("Remove", "minus.circle", remove));
  }
}

// The default, native and halved-native modes, none repeating another.
void addReferenceModes(platform::Menu& menu, const Display& display) {
  const std::int64_t active = display.resolutionModeNumber;
  const DisplayReferenceModes& ref = display.referenceModes;
  // Uses the default for the current refresh rate when the display gives one, else the reference
  // default.
  const std::int64_t defaultMode =
      display.defaultResolutionModeNumberForCurrentRefresh().value_or(ref.defaultResolutionModeNumber);
  const auto natives = display.nativeResolutionModes(display.resolutions);
  // Takes the first entry of the native modes, falling back to the reference native mode when
  // there are none.
  const std::int64_t native = natives.empty() ? ref.nativeResolutionModeNumber : natives.begin()->first;
  const auto halves = display.nativeHiDPIResolutionModes(display.resolutions);
  const bool hasHalved = !halves.empty();
  const std::int64_t halved = hasHalved ? halves.begin()->first : 0;

  const auto found = display.resolutions.find(defaultMode);
  // A default mode number absent from the display's modes is titled LoDPI.
  const bool defaultHiDPI = found != display.resolutions.end() && found->second.hiDPI;
  auto addMode = [&](const std::string& title, std::int64_t mode, const std::string& letter) {
    if (auto tag = displayValueTag(display, mode))
      menu.addItem(actionItem(title, "displayResolution:", tag, circledSymbol(letter, mode == active)));
  };
  addMode(std::string("Default Resolution ") + (defaultHiDPI ? "HiDPI" : "LoDPI"), defaultMode, "d");
  // Skips repeats. For example, when native equals the default, only the "d" item appears, and
  // halved is shown only if it matches neither.
  if (native != defaultMode) addMode("Native Resolution LoDPI", native, "n");
  if (hasHalved && halved != defaultMode && halved != native) addMode("Native Halved HiDPI", halved, "h");
}

// The HiDPI and low-resolution lists of the current rate and depth, then
// "More Resolutions" with every mode they left out.
void addModeLists(platform::Menu& menu, const Display& display, const ResolutionMenuOptions& options) {
  // Widest first, then tallest, then ascending mode number.
  ResolutionList order = resolutionList(display.resolutions);
  sortDescending(order, [](const DisplayResolution& m) { return m.height; });
  sortDescending(order, [](const DisplayResolution& m) { return m.width; });

  // A mode qualifies when it is at least 720 tall (or small modes are enabled) and matches the
  // requested density. It must also be native-based, or the additional option must be on for a
  // non-dummy display. It must be valid unless invalid modes are allowed, and it must have the
  // current rate and depth unless the additional option is on.
  auto qualifies = [&](const DisplayResolution& m, bool hiDPI) {
    return (m.height >= 720 || options.lessThan720p) && m.hiDPI == hiDPI &&
           (m.isNativeBased || (options.additional && !display.isDummy)) && (!m.isInvalid || options.allowInvalid) &&
           ((m.refreshString == display.currentMode.refreshString &&
             m.bitsPerSample == display.currentMode.bitsPerSample) ||
            options.additional);
  };
  // Without the additional option every listed mode has the current rate and depth, which the
  // header already names, so the titles leave them out.
  const ResolutionTitleStyle listStyle{.includeRefreshAndDepth = options.additional,
                                       .includeModeNumber = options.additional};
  const std::string current =
      display.currentMode.refreshString + ", " + std::to_string(display.currentMode.bitsPerSample) + " bpc";
  std::set<std::int64_t> shown;
  // Holds the size of the last listed mode. It is not reset between the HiDPI and LoDPI calls.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> lastSize;
  // Adds the qualifying modes of one density; answers how many.
  auto addList = [&](bool hiDPI, const std::string& header, bool headerFirst) {
    int added = 0;
    // With headerFirst, the header goes in just before the first qualifying mode, so an empty list
    // gets no header.
    bool headed = !headerFirst;
    for (const auto& [number, mode] : order) {
      if (!qualifies(mode, hiDPI)) continue;
      if (!headed) {
        menu.addItem(headerLine(header));
        headed = true;
      }
      const std::pair size{mode.width, mode.height};
      // Only the HiDPI list keeps a repeated size when it is the active mode.
      if (lastSize == size && !options.additional && !(hiDPI && mode.isActive)) continue;
      auto item = modeItem(display, number, display.resolutionTitle(number, listStyle), mode.isActive);
      // A mode without an item is neither counted nor remembered, and it leaves lastSize
      // unchanged.
      if (!item) continue;
      menu.addItem(item);
      shown.insert(number);
      lastSize = size;
      ++added;
    }
    return added;
  };

  const int hiDPIAdded =
      addList(true, options.additional ? "HiDPI Resolutions" : "HiDPI, " + current, /*headerFirst=*/true);
  // The LoDPI list is hidden only when the option is set and the HiDPI list is not empty. After an
  // empty HiDPI list it follows with no separator or header.
  if (!(options.hideLowResolution && hiDPIAdded > 0)) {
    if (hiDPIAdded > 0) {
      menu.addItem(platform::MenuItem::separator());
      menu.addItem(headerLine(options.additional ? "Low Resolution (LoDPI)" : "LoDPI, " + current));
    }
    addList(false, "", /*headerFirst=*/false);
  }

  // shown holds only numbers of listed modes, so reaching the table's size means every mode is
  // listed and no "More" submenu is needed.
  if (shown.size() >= display.resolutions.size()) return;
  if (hiDPIAdded > 0) menu.addItem(platform::MenuItem::separator());
  const ResolutionTitleStyle moreStyle{
      .includeRefreshAndDepth = true, .includeModeNumber = options.additional, .includeDPI = true};
  auto more = std::make_shared<platform::Menu>();
  for (const auto& [number, mode] : order) {
    // "More" still holds modes the lists filtered out for height, density, rate or native basis.
    // Only invalid ones are dropped, unless they are allowed.
    if (shown.contains(number) || (mode.isInvalid && !options.allowInvalid)) continue;
    add(*more, modeItem(display, number, display.resolutionTitle(number, moreStyle), mode.isActive));
  }
  menu.addItem(makeSubmenuParent("More Resolutions", "ellipsis.circle", more));
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeResolutionSubmenu(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  // Mirror targets get no submenu unless the preference allows it.
  if (display->mirroring.isMirrorTarget && !appPrefsBool(PrefKey::allowResolutionMenuForMirrorTarget)) return nullptr;
  const ResolutionMenuOptions options;
  auto menu = std::make_shared<platform::Menu>();
  addFavorites(*menu, *display, options);
  menu->addItem(platform::MenuItem::separator());
  if (!display->isDummy) addReferenceModes(*menu, *display);
  // The undo item sits between two separators.
  if (const auto previous = display->previousResolutionModeNumber) {
    menu->addItem(platform::MenuItem::separator());
    if (auto tag = displayValueTag(*display, *previous))
      menu->addItem(actionItem("Undo Last Mode Change", "displayResolution:", tag,
                               menuIconName("arrowshape.turn.up.backward.circle")));
    menu->addItem(platform::MenuItem::separator());
  } else if (!display->isDummy) {
    menu->addItem(platform::MenuItem::separator());
  }
  addModeLists(*menu, *display, options);
  return makeSubmenuParent("Set Resolution", "rectangle.stack", menu);
}

}  // namespace orvane
