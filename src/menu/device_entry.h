// One display's or virtual display's entry in the status menu: a header,
// then, unless the entry is collapsed, the sliders, submenus, connect items
// and toggles that the menu levels allow, in a fixed order, and a
// more-options row when some of them are shown only when expanded.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/control.h"

namespace orvane {

class DDC;
class Device;
class Display;

// The entry of `device` (a Display or a Dummy), appended to menuItems(),
// menuSliders() and menuViews(). `hideHeaders`: at most one device can appear
// and headers are off (no header, no collapsing, no power state).
// `noUpperBorder`: the entry above showed only its header. Answers whether
// this entry shows nothing below its header (collapsed, or nothing to show).
bool updateMenuDeviceEntry(const std::shared_ptr<Device>& device, bool hideHeaders, bool noUpperBorder);

// A brightness slider item for `control` of `display` when it has a slider,
// carrying the brightness level's identifier of `owner`; the control joins
// `addedControls`.
void addSliderMenuItem(Control control, const std::shared_ptr<Display>& display, const std::shared_ptr<Device>& owner,
                       std::vector<Control>& addedControls);
void addSliderMenuItems(const std::vector<Control>& controls, const std::shared_ptr<Display>& display,
                        const std::shared_ptr<Device>& owner, std::vector<Control>& addedControls);

// What a header's power button shows and does.
struct HeaderPowerState {
  // The state shown; none: no power button.
  std::optional<bool> powerOn;
  // The button connects and disconnects the device (the entry then needs no
  // connect items and shows no "Disconnected" line).
  bool connectPowerButton = false;
  std::optional<std::string> onIconName;
  std::optional<std::string> offIconName;
};
// The display's DDC controller while the display is online and the
// controller's transport is usable; none otherwise.
std::shared_ptr<DDC> usableDDCController(const Display& display);
// The power state of an entry's header from its device (the Display, else the
// Dummy) and the "displayOnOffFunction" and "disableHeaderPowerButton" settings.
HeaderPowerState headerPowerState(const std::shared_ptr<Device>& device, bool usePowerButton);

}  // namespace orvane
