// The system's global preferences file and the volume feedback sound that one
// of its settings turns on. Main thread only.
#pragma once

#include <optional>

#include "platform/core/value.h"

namespace orvane {

// The global preferences ("~/Library/Preferences/.GlobalPreferences.plist",
// binary or XML), read by the platform's property-list reader within its
// bounds; empty for a missing or unreadable file, and (logged) for one that
// cannot be parsed, is not a dictionary or lies beyond those bounds.
std::optional<platform::Dictionary> readGlobalPreferences();

// Plays the volume feedback sound when "com.apple.sound.beep.feedback" is 1
// (0 when `invert`), as the system does after a volume change.
void playVolumeFeedbackSound(bool invert);

// The system's volume feedback sound.
inline constexpr const char* kVolumeFeedbackSoundPath =
    "/System/Library/LoginPlugins/BezelServices.loginPlugin/Contents/Resources/volume.aiff";

}  // namespace orvane
