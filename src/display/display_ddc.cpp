// Which of a display's controls its DDC controller serves, set up again on
// every set-up of the display's controllers.
#include "base/log.h"
#include "controls/ddc.h"
#include "display/display.h"

namespace orvane {

void Display::setupDDCController() {
  if (!isNonAppleRealDisplay || prefsBool(PrefKey::disableDDC)) {
    removeDDCControllers();
    return;
  }
  auto ddc = ddcController(*this);
  if (!ddc) {
    // The controller points back at the display through the list that owns it.
    std::shared_ptr<Display> self;
    for (const auto& device : devices())
      if (device.get() == this) self = std::dynamic_pointer_cast<Display>(device);
    if (!self) {
      log("Display " + describe(identifier) + " is not in the device list, so it gets no DDC controller");
      return;
    }
    ddc = DDC::make(self);
  }
  auto serve = [&](Control control, bool served) {
    if (served)
      controller[control] = ddc;
    else
      controller.erase(control);
  };
  const auto unavailable = [&](Control control) { return ddc->prefsBool(PrefKey::ddcControlIsUnavailable, control); };
  serve(Control::hardwareBrightness,
        !prefsBool(PrefKey::disableHardwareBrightness) && !unavailable(Control::hardwareBrightness));
  // Volume and mute go together; a mark on mute alone turns muting into the lowest volume.
  serve(Control::volume, !unavailable(Control::volume));
  serve(Control::mute, !unavailable(Control::volume));
  for (Control control : DDC::controlList()) {
    if (control == Control::hardwareBrightness || control == Control::volume || control == Control::mute) continue;
    serve(control, !unavailable(control));
  }
}

bool Display::hasIntelDDCController() const {
  auto ddc = ddcController(*this);
  return ddc && ddc->intelDDC;
}

void Display::removeDDCControllers() {
  const auto snapshot = controller;
  orvane::removeDDCControllers(snapshot, *this);
}

}  // namespace orvane
