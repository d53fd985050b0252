// Launch-at-login stand-in: the service-management login item of the main
// application, and the legacy login-helper jobs of the user's launch domain.
#pragma once

#include <optional>
#include <string>

#include "platform/core/result.h"
#include "platform/core/value.h"

namespace platform {

enum class LoginItemStatus { notRegistered, enabled, requiresApproval, notFound };

// The main application's login item status.
LoginItemStatus mainAppLoginItemStatus();
// Registers the main application to start at login; refused, with the system's
// reason, when the system refuses.
Result<void> registerMainAppLoginItem();
// Unregisters it; refused, with the system's reason, when the system refuses.
Result<void> unregisterMainAppLoginItem();

// The job dictionaries ("Label", "OnDemand", ...) of the user's launch domain;
// none when the list cannot be read.
std::optional<Array> loginJobDictionaries();
// Enables or disables the login helper with this bundle identifier; false when refused.
bool setLoginHelperEnabled(const std::string& identifier, bool enabled);

}  // namespace platform
