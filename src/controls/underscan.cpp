/*
 * Manages a display's underscan control in ten-thousandths. refresh reads the system's fraction
 * and the display's range into the control record. applyValue and setUnderscan write the value
 * back as a fraction. make builds the controller, takes the initial reading and attaches a slider.
 */
#include "controls/underscan.h"

#include <cmath>
#include <cstdio>

#include "display/display.h"
#include "platform/graphics/display_settings.h"
#include "ui/controller_slider.h"

namespace orvane {
namespace {

constexpr Control kUnderscan = Control::underscan;
// The value is the fraction times 10000: a fraction of 0.95 is 9500.
constexpr float kScale = 10000.0f;

}  // namespace

std::shared_ptr<Underscan> underscanController(const Device& device) { return firstController<Underscan>(device); }

std::shared_ptr<Underscan> Underscan::make(const std::shared_ptr<Device>& device) {
  std::shared_ptr<Underscan> underscan(new Underscan());
  underscan->device = device;
  // Value and neutral start at 0 until refresh reads the system.
  underscan->record(kUnderscan) = {.value = 0,
                                    .neutralValue = 0,
                                    .icon = "arrow.up.right.and.arrow.down.left.rectangle"};
  // The range comes from the display only when the device is a Display.
  if (auto* display = dynamic_cast<Display*>(device.get())) {
    underscan->record(kUnderscan).minValue = static_cast<float>(display->minUnderscan);
    underscan->record(kUnderscan).maxValue = static_cast<float>(display->maxUnderscan);
  }
  // Read before the slider is made, so the slider starts at the system's value.
  underscan->refresh();
  auto slider = ControllerSlider::create(
      underscan, kUnderscan, std::nullopt,
      [](float v) {
        char buf[32];
        // The label divides by 100, so 9500 shows as "95%".
        std::snprintf(buf, sizeof buf, "%.0f%%", v / 100.0f);
        return std::string(buf);
      },
      "Underscan:");
  slider->setRange(std::nullopt, std::nullopt);
  return underscan;
}

Underscan::~Underscan() = default;

const std::vector<Control>& Underscan::supportedControls() const {
  static const std::vector<Control> list = {kUnderscan};
  return list;
}

void Underscan::applyValue(Control) {
  const ControlRecord& r = recordOf(kUnderscan);
  // Sends the value, else the neutral value, else 0.
  setUnderscan(r.value.value_or(r.neutralValue.value_or(0.0f)));
}

bool Underscan::setUnderscan(float v) {
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  if (!display) return false;
  // For example, 9500.7 truncates to 9500 and is sent as 0.95. The result is true even when the
  // display lacks support and nothing is sent.
  const float whole = std::trunc(v);
  if (display->hasUnderscanSupport) platform::setDisplayUnderscan(display->identifier, whole / kScale);
  return true;
}

void Underscan::refresh() {
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  if (!display) return;
  const float lo = static_cast<float>(display->minUnderscan), hi = static_cast<float>(display->maxUnderscan);
  ControlRecord& r = record(kUnderscan);
  // The slider's range is reset only when the display's range actually changed.
  if (r.minValue != lo || r.maxValue != hi) {
    r.minValue = lo;
    r.maxValue = hi;
    if (r.slider) r.slider->setRange(std::nullopt, std::nullopt);
  }
  float u = 0;
  float fraction = 1;
  // If support is missing or the read fails, the value falls to the neutral value (0 from make) or
  // to 0. A fraction of 0.9 gives 9000.
  if (display->hasUnderscanSupport &&
      platform::displayUnderscan(display->identifier, fraction) == platform::GraphicsStatus::success)
    u = fraction * kScale;
  else if (r.neutralValue)
    u = *r.neutralValue;
  r.value = std::trunc(u);
}

}  // namespace orvane
