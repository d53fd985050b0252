// Puts a counting DDC controller (a subclass of DDC that notes the writes it
// is asked for) in the place of a display's own, with the same values and
// ranges and the display's write delay set, so a benchmark can compare what
// was asked with what reached the bus.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "base/prefs.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "display/display.h"

namespace orvane::bench {

template <class Counting>
std::shared_ptr<Counting> replaceDDCController(Display& display, std::int64_t writeSleepMilliseconds) {
  auto made = ddcController(display);
  if (!made) return nullptr;
  prefs().set(display.prefsKey(PrefKey::ddcWriteSleepMilliseconds), platform::Value(writeSleepMilliseconds));
  auto counting = std::make_shared<Counting>();
  counting->device = made->device;
  // Values and ranges only: the sliders stay with the display's own controller.
  for (const auto& [control, record] : made->records) {
    auto& copy = counting->record(control);
    copy.value = record.value;
    copy.seekerValue = record.seekerValue;
    copy.minValue = record.minValue;
    copy.maxValue = record.maxValue;
    copy.neutralValue = record.neutralValue;
  }
  // The controller sends through its own copy of the display's I2C service.
  // ORVANE_BENCH_WITHOUT_SERVICE leaves the copy out, so a check can see the
  // benchmark fail when nothing reaches the wire.
  if (!std::getenv("ORVANE_BENCH_WITHOUT_SERVICE")) counting->setServicePort(made->servicePort());
  counting->intelDDC = made->intelDDC.load();
  counting->restoreCompleted = true;
  for (const auto& [control, controller] : display.controller)
    if (controller == made) display.controller[control] = counting;
  return counting;
}

}  // namespace orvane::bench
