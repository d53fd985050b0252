#include "app/audio.h"

#include <optional>

#include "app/app_globals.h"
#include "app/log.h"

namespace orvane {
namespace {

struct OutputDevice {
  std::string name;
  bool hasVirtualMainVolume = false;
};

// The system's default audio output device.
// TEMPORARY: the audio-device stand-in is not available yet; until it is
// wired here, the machine reads as one without an output device.
std::optional<OutputDevice> defaultOutputDevice() { return std::nullopt; }

}  // namespace

std::string Audio::deviceName;
bool Audio::hasVirtualMainVolume = true;

void Audio::refreshOutputDevice() {
  auto device = defaultOutputDevice();
  deviceName = device ? device->name : std::string();
  hasVirtualMainVolume = device && device->hasVirtualMainVolume;
  log("Audio device is now " + deviceName);
}

void resetAudioGlobals() {
  Audio::deviceName.clear();
  Audio::hasVirtualMainVolume = true;
}

}  // namespace orvane
