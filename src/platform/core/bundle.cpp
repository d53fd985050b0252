/*
 * Keeps the app's info dictionary as a default table behind one mutex; it is read by key and
 * changed or reset only through the sim functions.
 */
#include "platform/core/bundle.h"

#include <map>
#include <mutex>

#include "platform/sim/bundle.h"

namespace platform {
namespace {

std::map<std::string, std::string> defaultInfo() {
  return {
      {"CFBundleIdentifier", "app.orvane.Orvane"},
      {"CFBundleName", "Orvane"},
      {"AppLegacyName", "Quillet"},
      {"CFBundleDisplayName", "Orvane"},
      {"CFBundleShortVersionString", "4.3.3"},
      {"CFBundleVersion", "12900"},
      {"NSHumanReadableCopyright", "Copyright © The Orvane developers"},
      {"AppURL", "https://orvane.app"},
  };
}

struct Info {
  std::mutex mutex;
  std::map<std::string, std::string> values = defaultInfo();
};

Info& info() {
  // Built on first use with the default values.
  static Info i;
  return i;
}

}  // namespace

std::optional<std::string> infoDictionaryString(const std::string& key) {
  std::lock_guard lock(info().mutex);
  auto it = info().values.find(key);
  if (it == info().values.end()) return std::nullopt;
  // The value is returned as a copy, taken while the lock is held.
  return it->second;
}

// Falls back to the default identifier when the key has been removed.
std::string bundleIdentifier() { return infoDictionaryString("CFBundleIdentifier").value_or("app.orvane.Orvane"); }

namespace sim {

void setInfoString(const std::string& key, std::optional<std::string> value) {
  std::lock_guard lock(info().mutex);
  // A value sets the key; none removes it.
  if (value)
    info().values[key] = *value;
  else
    info().values.erase(key);
}

void resetInfoDictionary() {
  std::lock_guard lock(info().mutex);
  info().values = defaultInfo();
}

}  // namespace sim
}  // namespace platform
