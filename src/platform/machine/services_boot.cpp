// Builds the small system services of a simulated Mac from its description:
// the audio devices, the settings of the global domain and the app's
// accessibility trust.
#include "platform/defaults/user_defaults.h"
#include "platform/machine/facility_boot.h"
#include "platform/sim/services.h"

namespace platform::sim {

Result<void> bootSystemServices(const machine::MachineDescription& description) {
  if (auto set = setAudioDevices(description.audioDevices); !set)
    return failure((description.sourcePath.empty() ? std::string("machine") : description.sourcePath) + ": " +
                   set.error());
  auto& global = UserDefaults::global();
  if (description.initialKeyRepeat) global.set("InitialKeyRepeat", *description.initialKeyRepeat);
  if (description.keyRepeat) global.set("KeyRepeat", *description.keyRepeat);
  if (description.beepFeedback) global.set("com.apple.sound.beep.feedback", *description.beepFeedback ? 1 : 0);
  global.synchronize();
  setAccessibilityTrusted(description.accessibilityTrusted);
  return {};
}

}  // namespace platform::sim
