/*
 * Keeps the simulated machine's output devices and its default output behind one mutex, in a
 * singleton built on first use that a reset hook empties. The queries copy what they need while
 * holding the lock. sim::setAudioDevices checks a whole description list before it replaces the
 * devices and the default in one step. sim::setDefaultOutputDevice changes the default, then posts
 * the change notification on the main queue once the lock is released.
 */
#include "platform/system/audio_devices.h"

#include <mutex>
#include <set>

#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct Device {
  AudioDevice device;
  bool hasVirtualMainVolume = true;
};

struct Audio {
  std::mutex mutex;
  std::vector<Device> devices;
  std::optional<AudioDeviceID> defaultOutput;
  Audio() {
    core_detail::registerResetHook("system.audio", [this] {
      std::lock_guard lock(mutex);
      devices.clear();
      defaultOutput.reset();
    });
  }
};

Audio& audio() {
  static Audio a;
  return a;
}

void announceChange() {
  mainQueue().async([] { NotificationCenter::defaultCenter().post(kAudioDefaultOutputDeviceChangedNotification); });
}

}  // namespace

std::optional<AudioDevice> defaultOutputDevice() {
  std::lock_guard lock(audio().mutex);
  if (!audio().defaultOutput) return std::nullopt;
  // A default id that no listed device carries reads as no default output.
  for (auto& d : audio().devices)
    if (d.device.id == *audio().defaultOutput) return d.device;
  return std::nullopt;
}

std::vector<AudioDevice> outputDevices() {
  std::lock_guard lock(audio().mutex);
  std::vector<AudioDevice> out;
  for (auto& d : audio().devices) out.push_back(d.device);
  return out;
}

bool audioDeviceHasVirtualMainVolume(AudioDeviceID id, AudioScope scope) {
  // Scopes other than output answer false without taking the lock.
  if (scope != AudioScope::output) return false;
  std::lock_guard lock(audio().mutex);
  for (auto& d : audio().devices)
    if (d.device.id == id) return d.hasVirtualMainVolume;
  return false;
}

namespace sim {

Result<void> setAudioDevices(const std::vector<machine::AudioDeviceDescription>& list) {
  std::vector<Device> devices;
  std::optional<AudioDeviceID> chosen;
  std::set<std::string> names;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& d = list[i];
    const std::string field = "audioDevices[" + std::to_string(i) + "]";
    if (d.name.empty()) return failure(field + ".name: expected a non-empty name");
    if (!names.insert(d.name).second) return failure(field + ".name: \"" + d.name + "\" is listed twice");
    // Ids follow list order: the third entry (index 2) gets id 102, so reordering the list changes
    // every id.
    const AudioDeviceID id = static_cast<AudioDeviceID>(100 + i);
    if (d.isDefault) {
      if (chosen) return failure(field + ".isDefault: only one device can be the default output");
      chosen = id;
    }
    devices.push_back({{id, d.name}, d.hasVirtualMainVolume});
  }
  // With no device marked default, the first one becomes the default; an empty list leaves no
  // default.
  if (!chosen && !devices.empty()) chosen = devices.front().device.id;
  std::lock_guard lock(audio().mutex);
  audio().devices = std::move(devices);
  audio().defaultOutput = chosen;
  return {};
}

bool setDefaultOutputDevice(const std::optional<std::string>& name) {
  {
    std::lock_guard lock(audio().mutex);
    // An absent name clears the default, and the change is still announced.
    if (!name) {
      audio().defaultOutput.reset();
    } else {
      std::optional<AudioDeviceID> found;
      for (auto& d : audio().devices)
        if (d.device.name == *name) found = d.device.id;
      // An unknown name changes nothing, announces nothing and returns false.
      if (!found) return false;
      audio().defaultOutput = found;
    }
  }
  // The enclosing braces release the lock before this point, so the notification is queued without
  // the lock held.
  announceChange();
  return true;
}

}  // namespace sim
}  // namespace platform
