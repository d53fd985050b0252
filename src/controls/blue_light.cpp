/*
 * Reads and sets the system's night-shift strength through one shared client, with the
 * controller's own record as cache and fallback, and switches night shift and true tone through
 * their own clients. Stepping and setValue both end in setStrength, which caches first and then
 * commits, so a later strength() gives the system's reading when one can be had and the cached
 * number otherwise.
 */
#include "controls/blue_light.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "display/display.h"
#include "display/display_lookup.h"
#include "ui/controller_slider.h"
#include "ui/native_osd.h"

namespace orvane {

platform::BlueLightClient& blueLightClient() {
  static platform::BlueLightClient client;
  return client;
}

platform::TrueToneClient& trueToneClient() {
  static platform::TrueToneClient client;
  return client;
}

std::shared_ptr<BlueLight> BlueLight::make() {
  std::shared_ptr<BlueLight> blueLight(new BlueLight());
  constexpr Control c = Control::blueLight;
  blueLight->record(c) = {.value = 0.5f,
                          .minValue = 0,
                          .maxValue = 1,
                          .neutralValue = 0.5f,
                          .startingValue = 0.5f,
                          .icon = "moon.circle.fill"};
  // The value box shows the strength centred on the neutral 0.5, as (v − 0.5) × 20 with one
  // decimal: 0 reads -10.0, 0.5 reads 0.0 and 1 reads 10.0; values within 0.03 of 0.5 snap to it.
  auto slider = ControllerSlider::create(
      blueLight, c, std::nullopt,
      [](float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", (v - 0.5f) * 20.0f);
        return std::string(buf);
      },
      "Night Shift Intensity:");
  slider->snapTo = {{"", 0.5f}};
  slider->snapTolerance = 0.03f;
  slider->setRange(std::nullopt, std::nullopt);
  return blueLight;
}

BlueLight::~BlueLight() = default;

const std::vector<Control>& BlueLight::supportedControls() const {
  static const std::vector<Control> list = {Control::blueLight};
  return list;
}

std::optional<float> BlueLight::strength() const {
  float s = 0;
  if (blueLightClient().getStrength(s)) return s;
  return recordOf(Control::blueLight).value;
}

// Only a float input counts; without one the cached value is committed again. The cache is written
// before the system call, so it holds the new number even when the system refuses it.
bool BlueLight::setStrength(std::optional<Control> control, std::optional<ControlInput> input) {
  if (!control) return false;
  std::optional<float> v;
  if (input)
    if (const float* f = std::get_if<float>(&*input)) v = *f;
  if (!v) v = recordOf(*control).value;
  if (!v) return false;
  record(Control::blueLight).value = *v;
  return blueLightClient().setStrength(*v, true);
}

bool BlueLight::setValue(std::optional<Control> control, std::optional<ControlInput> input, Transition) {
  return setStrength(control, std::move(input));
}

std::optional<ControlValue> BlueLight::getValue(Control) const {
  auto s = strength();
  return s ? std::optional<ControlValue>(*s) : std::nullopt;
}

std::optional<ControlValue> BlueLight::getTypedValue(Control control, ControlValueType type) const {
  if (type != ControlValueType::number) return std::nullopt;
  return getValue(control);
}

// With the default range 0..1, a coarse step is 1/16 and the target is the next multiple past a
// quarter-step nudge: up from 0.5, ceil(0.515625 / 0.0625) = 9 gives 0.5625, shown as trunc(64 ×
// 0.5625) = 36; down from 0.5, ceil(0.484375 / −0.0625) = −7 gives 0.4375. With no reading it
// starts from the maximum.
bool BlueLight::stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) {
  const bool up = direction == StepDirection::up;
  const bool fine = size == StepSize::fine;
  const bool silent = feedback == StepFeedback::silent;
  const float lo = recordOf(control).minValue.value_or(0.0f), hi = recordOf(control).maxValue.value_or(1.0f);
  const float range = hi - lo;
  const float e = (up ? 1.0f : -1.0f) * range * 0.0625f;
  const float nudge = e * 0.25f;
  const float step = fine ? e * 0.25f : e;
  const float v = strength().value_or(hi);
  const float target = std::clamp(std::ceil((v + nudge) / step) * step, lo, hi);
  if (setStrength(control, ControlInput(target)) && !silent) {
    auto display = activeDisplay(UseMainScreen::no);
    NativeOSD::show({.displayID = display ? display->identifier : 0,
                     .control = control,
                     .value = std::trunc(64.0f * (target - lo) / range)});
  }
  return true;
}

// A mode other than 0 or 1 only reads; the answer comes from the status read back after any
// switch, not from the mode asked for.
bool BlueLight::nightShift(int mode) {
  if (!platform::BlueLightClient::supportsBlueLightReduction()) return false;
  if (mode == 0 || mode == 1) blueLightClient().setEnabled(mode == 1);
  platform::BlueLightStatus status;
  blueLightClient().getBlueLightStatus(status);
  return status.bytes[1] != 0;
}

bool BlueLight::trueTone(int mode) {
  auto& client = trueToneClient();
  if (!client.supported()) return false;
  if (mode == 0 || mode == 1) client.setEnabled(mode == 1);
  return client.enabled();
}

}  // namespace orvane
