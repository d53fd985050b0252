// Audio-device library stand-in: the default output device, its name, whether
// it has a virtual main volume on a scope, and a notification when the default
// output device changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/notification_names.h"

namespace platform {

using AudioDeviceID = std::uint32_t;
enum class AudioScope { global, input, output };

struct AudioDevice {
  AudioDeviceID id = 0;
  std::string name;
};

// The current default output device; none when the machine has no output.
std::optional<AudioDevice> defaultOutputDevice();
// Every output device, in the machine's order.
std::vector<AudioDevice> outputDevices();
// Whether the device has a virtual main volume control on the scope (output only).
bool audioDeviceHasVirtualMainVolume(AudioDeviceID device, AudioScope scope);

}  // namespace platform
