#include "base/prefs.h"

#include <algorithm>

#include "base/class_text.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/system_queries.h"

namespace orvane {
namespace {

bool contains(const std::vector<PrefKey>& keys, PrefKey key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

platform::UserDefaults& prefs() { return platform::UserDefaults::standard(); }

std::string prefsKey(std::optional<PrefKey> key, std::optional<std::string_view> specific) {
  if (!key) return specific ? std::string(*specific) : std::string("value");
  std::string text(rawValue(*key));
  if (specific) {
    text += "@2:";
    text += *specific;
    text += "-";
  }
  return text;
}

bool prefsExists(std::optional<PrefKey> key, std::optional<std::string_view> specific) {
  return prefs().objectExists(prefsKey(key, specific));
}

std::optional<platform::Value> prefsObject(std::optional<PrefKey> key, std::optional<std::string_view> specific) {
  return prefs().object(prefsKey(key, specific));
}

bool appPrefsBool(PrefKey key) { return prefs().boolForKey(prefsKey(key)); }

bool prefsToggle(const std::string& key) {
  const bool value = !prefs().boolForKey(key);
  prefs().set(key, value);
  return value;
}

std::string controllerPrefsKey(Control control, std::string_view controllerClassName, std::string_view devicePrefsId) {
  return std::string(rawValue(control)) + "-" + classText(controllerClassName) + std::string(devicePrefsId);
}

std::string overridePrefsItem(std::uint32_t vendor, std::uint32_t model) {
  return "v" + std::to_string(vendor) + "m" + std::to_string(model);
}

std::string dummyPrefsKey(PrefKey key, std::uint32_t serial) {
  return std::string(rawValue(key)) + std::string(kDummyPrefsIdPrefix) + std::to_string(serial) + "-";
}

void applyFirstLaunchDefaults() {
  auto& store = prefs();
  const bool firstLaunch = !store.boolForKey(prefsKey(PrefKey::appAlreadyLaunched));
  if (firstLaunch) {
    // Set only because the settings read held none: a settings file met
    // later keeps what it holds.
    store.setFirst(prefsKey(PrefKey::appAlreadyLaunched), true);
    store.setFirst(prefsKey(PrefKey::updaterAutomaticChecks), true);
    store.setFirst(prefsKey(PrefKey::collapseToolsMenuToIconRow), true);
    store.setFirst(prefsKey(PrefKey::hideHeaderWithOneDevice), true);
    store.setFirst(prefsKey(PrefKey::isDisplayConnectionManagement), true);
    log("Setting default preferences");
  } else if (store.integerForKey(prefsKey(PrefKey::buildNumber)) <= kConnectionManagementMigrationBuild) {
    store.set(prefsKey(PrefKey::isDisplayConnectionManagement), true);
    log("Enabling display connection management as default");
  }
  // The build number when it is plain decimal text ("12800"; not "12800b", "" or " 12").
  // A launch that found no settings stores it only for that reason too: a
  // settings file met later keeps its own, so that the launch after it still
  // takes the step of an upgrade against that file.
  auto build = decimalInteger(infoPlistString("CFBundleVersion"));
  if (firstLaunch)
    store.setFirst(prefsKey(PrefKey::buildNumber), build.value_or(1));
  else
    store.set(prefsKey(PrefKey::buildNumber), build.value_or(1));
  applyMenuLevelDefaults(false);
}

bool isMenuLevelKey(PrefKey key) { return rawValue(key).starts_with("menuLevel"); }

MenuLevel storedMenuLevel(PrefKey key) { return static_cast<MenuLevel>(prefs().integerForKey(prefsKey(key))); }

void applyMenuLevelDefaults(bool reset) {
  auto& store = prefs();
  auto keys = allCases<PrefKey>();
  if (reset)
    for (PrefKey key : keys)
      if (isMenuLevelKey(key)) store.remove(prefsKey(key));
  for (PrefKey key : keys) {
    if (!isMenuLevelKey(key)) continue;
    std::int64_t level = store.integerForKey(prefsKey(key));
    if (level == 0) {
      const MenuLevel fallback = contains(defaultShownMenuLevelKeys(), key)   ? MenuLevel::show
                                 : contains(defaultHiddenMenuLevelKeys(), key) ? MenuLevel::hide
                                                                               : MenuLevel::showWhenExpanded;
      level = static_cast<std::int64_t>(fallback);
    }
    // A level given back by a reset is the person's step; one filled in
    // where none was stored gives way to a settings file met later.
    if (reset)
      store.set(prefsKey(key), level);
    else
      store.setFirst(prefsKey(key), level);
  }
}

const std::vector<PrefKey>& defaultShownMenuLevelKeys() {
  static const std::vector<PrefKey> keys = {
      PrefKey::menuLevelBrightness,      PrefKey::menuLevelVolume,         PrefKey::menuLevelResolution,
      PrefKey::menuLevelCreateNewDummy,  PrefKey::menuLevelManageDisplays, PrefKey::menuLevelManageDummies,
      PrefKey::menuLevelBlueLight,       PrefKey::menuLevelCheckForUpdates, PrefKey::menuLevelDummyConnect,
      PrefKey::menuLevelDisplayConnect,
  };
  return keys;
}

const std::vector<PrefKey>& defaultHiddenMenuLevelKeys() {
  static const std::vector<PrefKey> keys = {PrefKey::menuLevelContrast};
  return keys;
}

}  // namespace orvane
