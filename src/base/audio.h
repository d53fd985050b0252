// What the app knows of the current default audio output device.
#pragma once

#include <string>

namespace orvane {

// Never instantiated: the state is process-wide.
struct Audio {
  Audio() = delete;

  // The default output device's name; empty when there is none.
  static std::string deviceName;
  // Whether the default output device has a virtual main volume on its output side.
  static bool hasVirtualMainVolume;

  // Reads the default output device again and logs its name.
  static void refreshOutputDevice();
};

// Forgets the output device (part of resetAppGlobals()).
void resetAudioGlobals();

}  // namespace orvane
