// Whether the app needs the accessibility permission: its media-key tap
// takes the brightness and volume keys only with it.
#pragma once

#include <cstdint>

namespace orvane {

// The media-key mode in which the app leaves the keys to the system.
inline constexpr std::int64_t kMediaKeysLeftToSystem = 1;

// False when neither the brightness nor the volume keys are taken by the app
// (both "...MediaKeyAssumeControlMode" settings are 1); otherwise whether the
// process is not yet trusted (asked without the system's prompt).
bool isAccessibilityPromptNeeded();

}  // namespace orvane
