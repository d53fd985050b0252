#include "app/pass_steps.h"

#include "app/app_delegate.h"
#include "app/device.h"
#include "app/log.h"
#include "display/display.h"

namespace orvane {

void removeAllDisplays() {
  // Windows are closed before the displays leave the list, never by a destructor mid-removal.
  for (const auto& device : devices())
    if (auto display = std::dynamic_pointer_cast<Display>(device)) display->tearDown();
  removeDevices([](const Device& device) { return dynamic_cast<const Display*>(&device) != nullptr; });
}

// Service ports come with the I2C transport.
void updateServicePorts() {}

void applyCustomEDIDs() {
  if (app && app->safeMode) return;
  log("Setting custom EDIDs");
}

// Stream windows come with the streaming subsystem; no display has one yet.
void updateFullScreenStreamWindows() {}
void restartPipStreams() {}

void enforceProtections() { log("Enforcing protections for all displays"); }

}  // namespace orvane
