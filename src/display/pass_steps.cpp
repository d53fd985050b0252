#include "display/pass_steps.h"

#include "base/app_state.h"
#include "base/device.h"
#include "base/log.h"
#include "controls/intel_i2c.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/iokit/io_object.h"

namespace orvane {

void removeAllDisplays() {
  // Windows are closed before the displays leave the list, never by a destructor mid-removal.
  for (const auto& device : devices())
    if (auto display = std::dynamic_pointer_cast<Display>(device)) display->tearDown();
  removeDevices([](const Device& device) { return dynamic_cast<const Display*>(&device) != nullptr; });
}

void updateServicePorts() {
  log("Intel service port update initiated");
  // A DDC start may change the list; walk the displays as they were.
  const auto snapshot = devices();
  // Within a pass every update shares the pass's read of the registry.
  ServicePortSearch own;
  ServicePortSearch& search = ServicePortSearch::ofPass() ? *ServicePortSearch::ofPass() : own;
  for (const auto& device : snapshot) {
    auto display = std::dynamic_pointer_cast<Display>(device);
    if (!display || display->isMemento) continue;
    if (!display->isDummy && !display->isVirtual && !display->isAppleCapable) {
      if (auto found = IntelI2C::intelService(display->identifier, search)) {
        log("Service found for display " + describe(display->identifier));
        // Each found record carries its own reference: the one it replaces goes back.
        if (display->intelServicePort) platform::ioObjectRelease(display->intelServicePort->service);
        display->intelServicePort = *found;
      }
      // Not found: the display keeps the service it had.
    }
    if (display->intelServicePort) startDDCController(*display);
  }
  log("Service port update completed");
}

void applyCustomEDIDs() {
  if (app && app->safeMode) return;
  log("Setting custom EDIDs");
}

void updateFullScreenStreamWindows() {
  // Ending a stream whose target screen went changes no list; the displays are walked as they are.
  for (const auto& display : allDisplays())
    if (display->streams) display->streams->updateFullScreenStream();
}

void restartPipStreams() {
  // A restart changes no list; the displays are walked as they are.
  for (const auto& display : allDisplays())
    if (display->streams) display->streams->restartPipStream();
}

void enforceProtections() {
  log("Enforcing protections for all displays");
  // A switch may change the list (through the pass it requests later, never
  // now); walk the displays as they were.
  const auto snapshot = devices();
  for (const auto& device : snapshot)
    if (auto display = std::dynamic_pointer_cast<Display>(device); display && !display->isMemento)
      display->enforceProtections();
}

}  // namespace orvane
