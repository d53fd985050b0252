// A device the app adjusts (a display or a virtual display) and the global
// list that owns every device.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/control.h"
#include "base/pref_key.h"
#include "platform/graphics/color.h"
#include "platform/widgets/image.h"

namespace orvane {

class Controller;

class Device {
 public:
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // The device's settings suffix: "@1:" + class text + ":" + identifier + "-".
  const std::string& prefsId() const { return prefsId_; }

  // Unique for the life of the process; set once by whoever creates the device.
  std::int64_t tagNumber = 0;
  std::uint32_t serial = 0;
  // One entry per control the device offers; several may share a controller.
  std::map<Control, std::shared_ptr<Controller>> controller;

  // Per-device settings: the key prefsKey(key, specific) builds, followed by prefsId().
  virtual bool prefsExists(std::optional<PrefKey> key = std::nullopt,
                           std::optional<std::string_view> specific = std::nullopt) const;
  // Typed reads of that key; 0, 0 or false when nothing is stored.
  virtual float prefsFloat(std::optional<PrefKey> key = std::nullopt,
                           std::optional<std::string_view> specific = std::nullopt) const;
  virtual std::int64_t prefsInteger(std::optional<PrefKey> key = std::nullopt,
                                    std::optional<std::string_view> specific = std::nullopt) const;
  virtual bool prefsBool(std::optional<PrefKey> key = std::nullopt,
                         std::optional<std::string_view> specific = std::nullopt) const;
  // The stored text; empty (not an empty text) when nothing is stored.
  virtual std::optional<std::string> prefsString(std::optional<PrefKey> key = std::nullopt,
                                                 std::optional<std::string_view> specific = std::nullopt) const;
  virtual std::string prefsKey(std::optional<PrefKey> key = std::nullopt,
                               std::optional<std::string_view> specific = std::nullopt) const;

  // The device's symbol image at the given rendering; each kind of device supplies its own.
  virtual std::optional<platform::Image> iconImage(std::uint8_t renderingMode,
                                                  const std::vector<platform::Color>& paletteColors, double pointSize,
                                                  double padding) const {
    return std::nullopt;
  }
  // The name the menu and the panes show; each kind of device supplies its own.
  virtual std::string displayedName() const { return {}; }

 protected:
  // `className` is the subclass's own fixed name ("Display", "Dummy");
  // `identifier` is what the subclass identifies the device by.
  Device(std::string_view className, std::string_view identifier);

 private:
  std::string prefsId_;
};

// Two devices are equal when their prefsIds are equal and not empty.
bool deviceEquals(const Device& a, const Device& b);
inline bool operator==(const Device& a, const Device& b) { return deviceEquals(a, b); }

// Tag numbers fit in 24 bits: menu items pack them with other fields.
inline constexpr std::int64_t kMaxDeviceTagNumber = (std::int64_t{1} << 24) - 1;

// Every device, in the order of creation. The list owns its devices.
std::vector<std::shared_ptr<Device>>& devices();

// The first device of the list with this tag number; null when none has it.
std::shared_ptr<Device> deviceWithTagNumber(std::int64_t tagNumber);

// The last tag number handed out (0 before the first).
std::int64_t deviceTagCounter();

// The next tag number (the first is 1; numbers are never reused); empty, with
// a logged error, once every number below 2^24 has been handed out.
std::optional<std::int64_t> newDeviceTagNumber();

// Gives `device` a new tag number and appends it to the list; false (the
// device is not added) when no tag number is left or `device` is empty.
bool addDevice(const std::shared_ptr<Device>& device);

// Removes the devices for which `match` is true; the rest keep their order.
// Answers how many were removed.
std::size_t removeDevices(const std::function<bool(const Device&)>& match);

// Removes this very object from the list; false when it was not in it.
bool removeDevice(const Device* device);

// Empties the list and restarts tag numbers at 1 (part of resetAppGlobals()).
void resetDeviceGlobals();

}  // namespace orvane
