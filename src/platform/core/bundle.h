// Bundle-information stand-in: the app's identity as its Info.plist gives it.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The string under `key` in the app's info dictionary (CFBundleName,
// AppLegacyName, CFBundleShortVersionString, CFBundleVersion, AppURL, ...).
std::optional<std::string> infoDictionaryString(const std::string& key);
// "app.orvane.Orvane".
std::string bundleIdentifier();

}  // namespace platform
