/*
 * Implements per-device settings access and the process-wide device list. Each per-device key is
 * the shared key builder's output followed by the device's prefsId, which the constructor fixes
 * from the class text and the identifier. The list and the tag counter live in one function-local
 * static. addDevice hands out the next tag before appending the device, and removeDevices rebuilds
 * the list from a copy.
 */
#include "base/device.h"

#include <algorithm>

#include "base/class_text.h"
#include "base/log.h"
#include "base/prefs.h"

namespace orvane {
namespace {

struct DeviceGlobals {
  std::vector<std::shared_ptr<Device>> list;
  std::int64_t tagCounter = 0;
};

DeviceGlobals& deviceGlobals() {
  static DeviceGlobals g;
  return g;
}

}  // namespace

Device::Device(std::string_view className, std::string_view identifier)
    : prefsId_("@1:" + classText(className) + ":" + std::string(identifier) + "-") {}

Device::~Device() = default;

std::string Device::prefsKey(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  // The suffix comes last, so every key of one device ends with the same prefsId.
  return orvane::prefsKey(key, specific) + prefsId_;
}

bool Device::prefsExists(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  return prefs().objectExists(prefsKey(key, specific));
}

float Device::prefsFloat(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  return prefs().floatForKey(prefsKey(key, specific));
}

std::int64_t Device::prefsInteger(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  return prefs().integerForKey(prefsKey(key, specific));
}

bool Device::prefsBool(std::optional<PrefKey> key, std::optional<std::string_view> specific) const {
  return prefs().boolForKey(prefsKey(key, specific));
}

std::optional<std::string> Device::prefsString(std::optional<PrefKey> key,
                                               std::optional<std::string_view> specific) const {
  return prefs().stringForKey(prefsKey(key, specific));
}

// Devices built with the same class text and identifier compare equal even when they are different
// objects.
bool deviceEquals(const Device& a, const Device& b) { return !a.prefsId().empty() && a.prefsId() == b.prefsId(); }

std::vector<std::shared_ptr<Device>>& devices() { return deviceGlobals().list; }

std::int64_t deviceTagCounter() { return deviceGlobals().tagCounter; }

std::optional<std::int64_t> newDeviceTagNumber() {
  auto& g = deviceGlobals();
  // The counter stops at kMaxDeviceTagNumber (16777215), so every number handed out fits the
  // 24-bit device field of a packed tag.
  if (g.tagCounter >= kMaxDeviceTagNumber) {
    log("Device tag numbers are exhausted, no new device can be added");
    return std::nullopt;
  }
  // Pre-increment: from a counter of 0 the first number returned is 1.
  return ++g.tagCounter;
}

bool addDevice(const std::shared_ptr<Device>& device) {
  if (!device) return false;
  auto tag = newDeviceTagNumber();
  if (!tag) return false;
  // The tag is set before the device is listed, so deviceWithTagNumber can find it as soon as it
  // is in the list.
  device->tagNumber = *tag;
  devices().push_back(device);
  return true;
}

std::size_t removeDevices(const std::function<bool(const Device&)>& match) {
  // The list is made consistent before any removed device is destroyed, so a
  // destructor that looks at the list sees it without the removed devices.
  auto& list = devices();
  std::vector<std::shared_ptr<Device>> kept;
  std::vector<std::shared_ptr<Device>> removed;
  // Iterates over a copy, so a `match` callback that touches devices() cannot disturb the loop;
  // null entries go to `removed` and are dropped and counted too.
  for (const auto& d : std::vector(list)) (d && !match(*d) ? kept : removed).push_back(d);
  // `removed` still holds its pointers here, so devices the list alone owned are destroyed only
  // when this function returns, after the list has been replaced.
  list = std::move(kept);
  return removed.size();
}

std::shared_ptr<Device> deviceWithTagNumber(std::int64_t tagNumber) {
  for (auto& device : devices())
    if (device && device->tagNumber == tagNumber) return device;
  return nullptr;
}

bool removeDevice(const Device* device) {
  // Compares addresses, so only that object is removed, never another device that is equal by
  // prefsId.
  return removeDevices([device](const Device& d) { return &d == device; }) > 0;
}

void resetDeviceGlobals() {
  auto& g = deviceGlobals();
  g.list.clear();
  // After this, the next newDeviceTagNumber returns 1 again.
  g.tagCounter = 0;
}

}  // namespace orvane
