// The settings store of the app and the builders of its keys.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/control.h"
#include "base/pref_key.h"
#include "platform/core/value.h"
#include "platform/defaults/user_defaults.h"

namespace orvane {

// The app's settings store (the standard user defaults).
platform::UserDefaults& prefs();

// The key under which a setting lives:
//   neither        -> "value"
//   specific only  -> specific
//   key only       -> raw value                       ("hideMenuIcon")
//   both           -> raw value + "@2:" + specific + "-" ("isOverrideEnabled@2:v1552m41234-")
std::string prefsKey(std::optional<PrefKey> key = std::nullopt, std::optional<std::string_view> specific = std::nullopt);

// Whether anything is stored under prefsKey(key, specific).
bool prefsExists(std::optional<PrefKey> key = std::nullopt, std::optional<std::string_view> specific = std::nullopt);

// What is stored under prefsKey(key, specific); empty when nothing is.
std::optional<platform::Value> prefsObject(std::optional<PrefKey> key = std::nullopt,
                                           std::optional<std::string_view> specific = std::nullopt);

// The app-wide Boolean stored under `key` (nothing stored counts as false).
bool appPrefsBool(PrefKey key);

// Flips the Boolean stored under `key` (nothing stored counts as false); the new state.
bool prefsToggle(const std::string& key);

// The key of a controller's value for `control`: the control's raw value, "-",
// the controller's class text (classText of its fixed class name) and the
// prefsId of its device (empty for a controller without a device), e.g.
// "hardwareBrightness-Quillet.DDC@1:Quillet.Display:<id>-". A setting scoped to
// that control is prefsKey(key, controllerPrefsKey(...)).
std::string controllerPrefsKey(Control control, std::string_view controllerClassName, std::string_view devicePrefsId);

// The item of a display-override key: "v" + vendor + "m" + model, in decimal.
std::string overridePrefsItem(std::uint32_t vendor, std::uint32_t model);

// Per-device keys of virtual displays begin their suffix with this text; when
// a virtual display is discarded, its settings are removed under it.
inline constexpr std::string_view kDummyPrefsIdPrefix = "@1:Quillet.Dummy:";
// raw value + "@1:Quillet.Dummy:" + serial + "-".
std::string dummyPrefsKey(PrefKey key, std::uint32_t serial);

// The build at or below which an upgrade turns display connection management on.
inline constexpr std::int64_t kConnectionManagementMigrationBuild = 12727;

// Writes the defaults of a first launch, migrates settings of older builds,
// records the running build number and fills in the menu levels.
void applyFirstLaunchDefaults();

// A menu item's level, the integer its "menuLevel..." setting stores: the item
// is shown, shown only while its owner's entry is expanded, or not built. A
// stored value that is none of these counts as showWhenExpanded.
enum class MenuLevel : std::int64_t { show = 1, showWhenExpanded = 2, hide = 3 };

// The level stored under the menu-level setting `key` (0 when none is stored).
MenuLevel storedMenuLevel(PrefKey key);

// Gives every menu-level setting without a level its default; with `reset`,
// every level is first removed, so all of them go back to their defaults.
void applyMenuLevelDefaults(bool reset);

// Whether `key` is a menu-level setting (its name begins with "menuLevel").
bool isMenuLevelKey(PrefKey key);

// Menu-level settings shown by default (MenuLevel::show) and hidden by default (MenuLevel::hide).
const std::vector<PrefKey>& defaultShownMenuLevelKeys();
const std::vector<PrefKey>& defaultHiddenMenuLevelKeys();

}  // namespace orvane
