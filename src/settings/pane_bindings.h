// How the settings panes bind their controls to the settings store. A
// control's identifier names the key it edits (the device part is added for
// per-device rows, whose tag carries the device's tag number), the handler
// families write that key, and a handler whose name ends in a follow-up
// suffix runs what the suffix asks for after the store.
//
// The key forms:
//   app-wide        the PrefKey raw value                       (the identifier)
//   per device      raw value + the device's prefsId            (identifier + the tagged device)
//   per item        raw value + "@2:" + item + "-"              (the identifier is the whole key)
//   per controller  raw value + "@2:" + controller key + "-"    (the identifier is the whole key)
//   per override    raw value + "@2:" + override id + "-"       (identifier + the tagged display's override id)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/device.h"
#include "platform/widgets/object.h"

namespace orvane {

class Display;

// --- Keys ---

// The identifier of the sending control; none when the sender is no view or has none.
std::optional<std::string> senderIdentifier(const platform::Object* sender);
// The device whose tag number the sender's tag carries in bits 0-23; null when none has it.
std::shared_ptr<Device> senderDevice(const platform::Object* sender);
// The per-device key: the identifier followed by the device's prefsId.
std::string deviceKey(std::string_view identifier, const Device& device);
// The per-override key: raw value + "@2:" + override id + "-"; none when the
// identifier is not a settings key's raw value.
std::optional<std::string> overrideKey(std::string_view identifier, std::string_view overrideId);

// --- Handler families (each answers false, storing nothing, for a sender
// without an identifier or, for device rows, without a device) ---

// togglePreference: flips the Bool at the identifier; answers the new value.
std::optional<bool> togglePreferenceOf(const platform::Object* sender);
// toggleDevicePreference:, toggleDisplayPreference: flip the Bool at the
// identifier + the prefsId of the tagged device; answers the new value.
std::optional<bool> toggleDevicePreferenceOf(const platform::Object* sender);
// radioButton: stores the sender's tag as an integer at the identifier.
bool storeRadioTagOf(const platform::Object* sender);
// popUpButton:, setMenuLevel: store the selected item's tag as an integer at the identifier.
bool storeSelectedTagOf(const platform::Object* sender);
// radioButtonDisplay: stores the value in bits 24-47 of the tag as an integer
// at the identifier + the prefsId of the device in bits 0-23.
bool storeDeviceRadioValueOf(const platform::Object* sender);
// Text handlers that keep any text: store the field's text at the identifier, an empty one too.
bool storeTextOf(const platform::Object* sender);

// --- Follow-ups ---

enum class FollowUp {
  none,
  menuUpdate,           // WithMenuUpdate: updateMenu
  menuImageUpdate,      // WithMenuImageUpdate: updateStatusItemIcon
  setupControllers,     // WithSetupControllers: the display's controllers set up again, then updateMenu
  setupMediaKeys,       // WithSetupMediaKeys: the media keys set up again, then updateMenu
  ddcSetup,             // WithDDCSetup: DDC and combined controllers removed and set up again, then updateMenu
  fullReconfiguration,  // WithFullReconfiguration: a forced full pass, then updateMenu
  dummyReconnect,       // WithDummyReconnect: the connected dummies reconnected, then updateMenu
};

// The follow-up a handler's selector names by its suffix ("togglePreferenceWithMenuUpdate:").
FollowUp followUpOf(std::string_view selector);
// Runs the follow-up; the per-display ones act on `display` (nothing without
// one, but updateMenu). `beforeMenuUpdate` runs after the follow-up's own
// operations and before its updateMenu (the panes that rebuild there). The
// confirmation a dummy reconnection needs is the handler's, before the store.
void runFollowUp(FollowUp followUp, Display* display, const std::function<void()>& beforeMenuUpdate = nullptr);

// --- Tags ---

// The tag of a pane control that acts on a device: the device's tag number in
// bits 0-23, a value in bits 24-47 and a row height in bits 48-62; none when
// a part is negative or too large for its bits.
std::optional<std::int64_t> paneControlTag(std::int64_t deviceTag, std::int64_t value, std::int64_t height = 0);
// The row height a pane control's tag carries.
std::int64_t paneControlTagHeight(std::int64_t tag);

}  // namespace orvane
