/*
 * Decides and changes whether the app starts at login. The legacy path looks for a job labelled
 * with the bundle identifier plus "Helper" in the user's job list and switches that helper through
 * the platform layer. From macOS 13, toggleStartAtLogin first turns that helper off if it is on,
 * then registers or unregisters the app's own login item. Failures are only logged.
 */
#include "settings/login_items.h"

#include <optional>
#include <string>

#include "base/log.h"
#include "platform/core/bundle.h"
#include "platform/system/launch_at_login.h"
#include "platform/system/system_info.h"

namespace orvane {
namespace {

using platform::LoginItemStatus;

std::optional<platform::Array> userJobList() { return platform::loginJobDictionaries(); }
bool setLegacyLoginItem(const std::string& identifier, bool on) { return platform::setLoginHelperEnabled(identifier, on); }
LoginItemStatus mainAppLoginItemStatus() { return platform::mainAppLoginItemStatus(); }
bool changeMainAppLoginItem(bool registerIt) {
  return (registerIt ? platform::registerMainAppLoginItem() : platform::unregisterMainAppLoginItem()).hasValue();
}

std::string legacyHelperIdentifier() { return platform::bundleIdentifier() + "Helper"; }

}  // namespace

bool isLegacyLoginItemEnabled(const platform::Array& jobs) {
  const std::string label = legacyHelperIdentifier();
  for (const auto& job : jobs) {
    const auto* dict = job.asDictionary();
    if (!dict) continue;
    auto found = dict->find("Label");
    if (found == dict->end() || !found->second.asString() || *found->second.asString() != label) continue;
    auto onDemand = dict->find("OnDemand");
    // Only the first job with the matching label decides; a missing or non-boolean OnDemand counts
    // as off.
    return onDemand != dict->end() && onDemand->second.asBool().value_or(false);
  }
  return false;
}

bool isLegacyLoginItemEnabled() {
  auto jobs = userJobList();
  return jobs && isLegacyLoginItemEnabled(*jobs);
}

void setLegacyLoginItemEnabled(bool on) {
  if (!setLegacyLoginItem(legacyHelperIdentifier(), on)) log("Error changing legacy login item status.");
}

void toggleStartAtLogin() {
  if (!platform::isOperatingSystemAtLeast(13)) {
    setLegacyLoginItemEnabled(!isLegacyLoginItemEnabled());
    return;
  }
  // wasEnabled only feeds the log line; the direction comes from the second reading, taken after
  // the helper may have been turned off.
  bool wasEnabled = mainAppLoginItemStatus() == LoginItemStatus::enabled;
  if (isLegacyLoginItemEnabled()) {
    setLegacyLoginItemEnabled(false);
    log("Disabling legacy start at login");
  }
  log(std::string("Changing login status to ") + (wasEnabled ? "false" : "true") + " using SMAppService.");
  bool enabledNow = mainAppLoginItemStatus() == LoginItemStatus::enabled;
  if (!changeMainAppLoginItem(!enabledNow)) log("Error changing login status.");
}

}  // namespace orvane
