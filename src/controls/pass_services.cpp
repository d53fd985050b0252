// The DDC steps of the reconfiguration and termination passes. The colour
// steps live with the colour controller, the overlay steps with the overlay,
// the backlight refresh with the screensaver dimming.
#include "controls/pass_services.h"

#include <memory>

#include "base/log.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "platform/core/dispatch.h"

namespace orvane {


bool waitForDDCQueueToDrain(double seconds) {
  // Everything queued before this marker has been sent once it runs.
  auto drained = std::make_shared<platform::Semaphore>(0);
  DDC::globalDDCQueue().asyncBarrier([drained] { drained->signal(); });
  return drained->wait(seconds);
}

void startDDCController(Display& display) {
  auto ddc = ddcController(display);
  if (!ddc) return;
  log("Display seems to be suitable for DDC");
  ddc->setServicePort(display.intelServicePort);
  ddc->intelDDC = true;
  ddc->restore();
}

void switchDDCBacklightOnForTermination(Display& display) {
  auto ddc = ddcController(display);
  if (!ddc) return;
  ddc->endBackgroundSwitching();
  ddc->setBacklight(true, DDC::BacklightForce::no, DDC::BacklightWait::yes);
}

}  // namespace orvane
