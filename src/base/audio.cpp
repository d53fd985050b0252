/*
 * Keeps process-wide facts about the default output device. refreshOutputDevice asks the platform
 * for that device, copies its name and virtual-main-volume flag into Audio's static fields, and
 * logs the new name.
 */
#include "base/audio.h"

#include <optional>

#include "base/log.h"
#include "platform/system/audio_devices.h"

namespace orvane {
namespace {

struct OutputDevice {
  std::string name;
  bool hasVirtualMainVolume = false;
};

// The system's default audio output device.
std::optional<OutputDevice> defaultOutputDevice() {
  auto device = platform::defaultOutputDevice();
  if (!device) return std::nullopt;
  return OutputDevice{device->name,
                      platform::audioDeviceHasVirtualMainVolume(device->id, platform::AudioScope::output)};
}

}  // namespace

std::string Audio::deviceName;
// Starts true and returns to true on reset; a refresh that finds no device sets it to false.
bool Audio::hasVirtualMainVolume = true;

void Audio::refreshOutputDevice() {
  auto device = defaultOutputDevice();
  // With no device the name becomes empty, so the logged line ends right after "now".
  deviceName = device ? device->name : std::string();
  hasVirtualMainVolume = device && device->hasVirtualMainVolume;
  log("Audio device is now " + deviceName);
}

void resetAudioGlobals() {
  Audio::deviceName.clear();
  Audio::hasVirtualMainVolume = true;
}

}  // namespace orvane
