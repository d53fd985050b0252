// Launch-at-login stand-in: the service-management login item of the main
// application, and the legacy login-helper jobs of the user's launch domain.
#pragma once

#include <optional>
#include <string>

#include "platform/core/value.h"

namespace platform {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The main application's login item status.
LoginItemStatus mainAppLoginItemStatus();
// Registers the main application to start at login; false with `error` set when the system refuses.
bool registerMainAppLoginItem(std::string& error);
// Unregisters it; false with `error` set when the system refuses.
bool unregisterMainAppLoginItem(std::string& error);

// The job dictionaries ("Label", "OnDemand", ...) of the user's launch domain;
// none when the list cannot be read.
std::optional<Array> loginJobDictionaries();
// Enables or disables the login helper with this bundle identifier; false when refused.
bool setLoginHelperEnabled(const std::string& identifier, bool enabled);

}  // namespace platform
