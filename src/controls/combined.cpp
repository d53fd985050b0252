/*
 * Drives one combined-brightness control per display by splitting its value over the display's
 * hardware and software brightness controllers through a list of bands. make fills the control's
 * record and slider, looks up the sub-controllers, lets refresh build the bands for the pair it
 * found, and then restores the stored value. Values flow outward through splitValue, either
 * instantly on each seek step in applySeekerValues or smoothed in applyCurrentValue. They flow
 * back through syncFromHardware, which maps a hardware reading onto the scale; scheduleSync runs
 * refresh and that mapping a short delay later. The combined control is smoothed, so the base
 * controller's seek produces the ramp.
 */
#include "controls/combined.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/prefs.h"
#include "controls/apple.h"
#include "controls/color.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/dispatch.h"
#include "platform/system/system_info.h"
#include "ui/controller_slider.h"
#include "ui/native_osd.h"

namespace orvane {
namespace {

constexpr Control kCombined = Control::combinedBrightness;

// A missing controller and an unset value both give no value, and splitValue returns that when no
// band matches.
std::optional<float> valueOf(const std::shared_ptr<Controller>& controller, Control control) {
  return controller ? controller->recordOf(control).value : std::nullopt;
}

// The bands, as the layouts use them.
constexpr Combined::ScaleMatch kUpscale{1.0f, 1.6f, 1.0f, 10.0f, 1.0f, 1.0f, false};
// Fields run source range, software range, hardware range, noTolerance. With native brightness,
// 0.005–0.2 moves software 0→1 at hardware 0.01, and 0.2–1 holds software at 1 while hardware
// rises 0.01→1. DDC splits at 0.5 the same way with hardware 0, and kUpscale lifts software 1→10
// over 1–1.6 at full hardware.
constexpr Combined::ScaleMatch kNativeZero{0.0f, 0.005f, 0.0f, 0.0f, 0.0f, 0.0f, true};
constexpr Combined::ScaleMatch kNativeSoftware{0.005f, 0.2f, 0.0f, 1.0f, 0.01f, 0.01f, false};
constexpr Combined::ScaleMatch kNativeHardware{0.2f, 1.0f, 1.0f, 1.0f, 0.01f, 1.0f, false};
constexpr Combined::ScaleMatch kDDCSoftware{0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, false};
constexpr Combined::ScaleMatch kDDCHardware{0.5f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false};
constexpr Combined::ScaleMatch kHardwareOnly{0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, false};
constexpr Combined::ScaleMatch kSoftwareOnly{0.0f, 1.0f, 0.0f, 10.0f, 1.0f, 1.0f, false};

std::string combinedPercent(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f%%", value * 100.0f);
  return buf;
}

// Sets the sub-controller's control to `target` at once, unless it is there
// already; without a target its current value is applied again.
void pushToSub(const std::shared_ptr<Controller>& sub, Control control, std::optional<float> target,
               Controller::Transition transition) {
  if (!sub) return;
  auto current = sub->floatValue(control);
  // A sub-controller without a numeric value gets only an explicit target, since it has nothing to
  // re-apply.
  if (!current) {
    if (target) sub->setValue(control, ControlInput(*target), transition);
    return;
  }
  // Without a target, setValue re-applies the sub-controller's current value; an equal target is
  // skipped so an unchanged sub-controller is not written again.
  if (!target || *target != *current)
    sub->setValue(control, target ? std::optional<ControlInput>(*target) : std::nullopt, transition);
}

}  // namespace

std::shared_ptr<Combined> combinedController(const Device& device) { return firstController<Combined>(device); }

void removeCombinedControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device) {
  removeControllersOfType<Combined>(snapshot, device);
}

std::shared_ptr<Combined> Combined::make(const std::shared_ptr<Device>& device) {
  std::shared_ptr<Combined> combined(new Combined());
  combined->device = device;
  combined->record(kCombined) = {.value = 1, .minValue = 0, .maxValue = 1, .neutralValue = 1, .icon = "sun.max"};
  auto slider = ControllerSlider::create(combined, kCombined, std::nullopt, combinedPercent, "Brightness:");
  slider->setRange(std::nullopt, std::nullopt);
  slider->minScrollWheelValue = 0.15f;
  slider->applyScrollWheelMinimum();
  // Sub-controllers must be found before refresh, which builds the bands from their types, and
  // before restoreValues, whose setValue splits over them.
  combined->updateSubControllers();
  combined->refresh();
  combined->restoreValues();
  return combined;
}

Combined::~Combined() = default;

const std::vector<Control>& Combined::supportedControls() const {
  static const std::vector<Control> list = {kCombined};
  return list;
}

const std::vector<Control>& Combined::smoothedControls() const { return supportedControls(); }

void Combined::updateSubControllers() {
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  auto find = [&](Control control) -> std::shared_ptr<Controller> {
    if (!display) return nullptr;
    auto it = display->controller.find(control);
    return it == display->controller.end() ? nullptr : it->second;
  };
  hardwareSubController = find(Control::hardwareBrightness);
  softwareSubController = find(Control::softwareBrightness);
}

std::pair<std::optional<float>, std::optional<float>> Combined::splitValue(float x) const {
  std::optional<float> software = valueOf(softwareSubController, Control::softwareBrightness);
  std::optional<float> hardware = valueOf(hardwareSubController, Control::hardwareBrightness);
  // Each band containing x overwrites the result, so where bands share an end the later one
  // decides: with native hardware, x 0.2 ends kNativeSoftware and starts kNativeHardware, and
  // gives software 1 and hardware 0.01 either way.
  for (const auto& band : scaleMatches) {
    if (!(band.sourceMinValue <= x && x <= band.sourceMaxValue)) continue;
    const float t = (x - band.sourceMinValue) / (band.sourceMaxValue - band.sourceMinValue);
    // The sub-controller's maxValue caps the band's top; without one the top drops to the band's
    // minimum, and the value stays there across the whole band.
    const float swLimit = softwareSubController
                              ? softwareSubController->recordOf(Control::softwareBrightness).maxValue
                                    .value_or(band.softwareMinValue)
                              : band.softwareMinValue;
    const float hwLimit = hardwareSubController
                              ? hardwareSubController->recordOf(Control::hardwareBrightness).maxValue
                                    .value_or(band.hardwareMinValue)
                              : band.hardwareMinValue;
    const float swTop = std::min(swLimit, band.softwareMaxValue);
    const float hwTop = std::min(hwLimit, band.hardwareMaxValue);
    // Example: native hardware with maxValue 1 and x 0.6 lies in 0.2–1, so t is 0.5, hardware is
    // 0.01 + 0.5 × 0.99 = 0.505 and software is 1.
    software = band.softwareMinValue + t * (swTop - band.softwareMinValue);
    hardware = band.hardwareMinValue + t * (hwTop - band.hardwareMinValue);
  }
  return {software, hardware};
}

void Combined::applySeekerValues() {
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  // Native hardware brightness has its automatic adjustment suspended during the ramp;
  // didFinishSeeking schedules its restore.
  const bool nativeHardware = std::dynamic_pointer_cast<Apple>(hardwareSubController) != nullptr;
  if (nativeHardware && display) display->suspendAutoBrightnessForControllerSeek();
  const auto seeker = recordOf(kCombined).seekerValue;
  const float v = seeker.value_or(recordOf(kCombined).value.value_or(0.0f));
  auto [software, hardware] = splitValue(v);
  // Each seek step already carries the ramped value, so the sub-controllers take it instantly
  // instead of starting ramps of their own.
  pushToSub(hardwareSubController, Control::hardwareBrightness, hardware, Transition::instant);
  pushToSub(softwareSubController, Control::softwareBrightness, software, Transition::instant);
  auto ddc = std::dynamic_pointer_cast<DDC>(hardwareSubController);
  // With the preference set, a DDC backlight turns off only when the seeker is exactly 0, and back
  // on for any other step.
  if (display && ddc && display->prefsBool(PrefKey::ddcBacklightOffWhenCombinedDimmedToZero))
    ddc->setBacklight(!(seeker && *seeker == 0.0f), DDC::BacklightForce::no, DDC::BacklightWait::no);
}

void Combined::applyCurrentValue() {
  auto [software, hardware] = splitValue(recordOf(kCombined).value.value_or(0.0f));
  // Smoothed here, so each sub-controller ramps on its own to its share of the stored value.
  pushToSub(hardwareSubController, Control::hardwareBrightness, hardware, Transition::smoothed);
  pushToSub(softwareSubController, Control::softwareBrightness, software, Transition::smoothed);
}

void Combined::applyValue(Control) { applyCurrentValue(); }

void Combined::didFinishSeeking() {
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  if (display && std::dynamic_pointer_cast<Apple>(hardwareSubController))
    display->scheduleAutoBrightnessRestoreAfterSeek(kCombined);
}

void Combined::refresh() {
  if (hardwareSubController) hardwareSubController->refresh();
  if (softwareSubController) softwareSubController->refresh();
  // Bands are rebuilt on every refresh in this order, upscale first; with splitValue's last-match
  // rule, the hardware bands decide at x 1.0.
  scaleMatches.clear();
  const bool nativeHardware = std::dynamic_pointer_cast<Apple>(hardwareSubController) != nullptr;
  const bool ddcHardware = std::dynamic_pointer_cast<DDC>(hardwareSubController) != nullptr;
  auto color = std::dynamic_pointer_cast<Color>(softwareSubController);
  // The 1–1.6 upscale range exists only with both sub-controllers present and a colour software
  // controller in HDR upscale mode.
  if (hardwareSubController && color && color->isHDRUpscale) {
    record(kCombined).maxValue = 1.6f;
    scaleMatches.push_back(kUpscale);
  } else {
    record(kCombined).maxValue = 1.0f;
  }
  if (nativeHardware && softwareSubController)
    scaleMatches.insert(scaleMatches.end(), {kNativeZero, kNativeSoftware, kNativeHardware});
  if (ddcHardware && softwareSubController) scaleMatches.insert(scaleMatches.end(), {kDDCSoftware, kDDCHardware});
  if (hardwareSubController && !softwareSubController) {
    record(kCombined).maxValue = 1.0f;
    scaleMatches.push_back(kHardwareOnly);
  }
  if (softwareSubController && !hardwareSubController) {
    // Software alone takes the scale's top from the software controller's maximum, and has no top
    // when that controller has none.
    if (auto top = softwareSubController->recordOf(Control::softwareBrightness).maxValue)
      record(kCombined).maxValue = *top;
    else
      record(kCombined).maxValue.reset();
    scaleMatches.push_back(kSoftwareOnly);
  }
  const auto slider = recordOf(kCombined).slider;
  if (!slider) return;
  auto& s = *slider;
  const float top = recordOf(kCombined).maxValue.value_or(0.0f);
  s.snapTo.clear();
  // The snap tolerance is 1/80 of the scale, e.g. 0.02 for 0–1.6; Min HW marks where the hardware
  // band starts (0.2 native, 0.5 otherwise).
  s.snapTolerance = (top - recordOf(kCombined).minValue.value_or(0.0f)) / 80.0f;
  s.snapTo["Min HW"] = nativeHardware ? 0.2f : 0.5f;
  if (top > 1.0f) s.snapTo["Max HW"] = 1.0f;
  s.setRange(std::nullopt, std::nullopt);
  s.refresh();
}

void Combined::syncFromHardware() {
  const float x = recordOf(kCombined).value.value_or(0.0f);
  const auto expected = splitValue(x).second;
  // A running sequence is still moving towards the value the user set: the
  // hardware reading then lags a step behind it (the last step may lie within
  // the seek tolerance of the target) and must not replace that target.
  if (!expected || isSeeking(kCombined) || seekerToken->value) return;
  const float swCur = valueOf(softwareSubController, Control::softwareBrightness).value_or(1.0f);
  const float hwCur = valueOf(hardwareSubController, Control::hardwareBrightness).value_or(1.0f);
  // A hardware value within kSeekTolerance of what the scale implies counts as unchanged.
  if (std::fabs(hwCur - *expected) <= kSeekTolerance) return;
  float swNew = swCur;
  // Each band whose hardware range holds the reading sets the scale value, and the last such band
  // wins. With native brightness, a reading of 0.505 maps through kNativeHardware to 0.2 + 0.8 ×
  // 0.495 / 0.99 = 0.6. A reading of 0.01 matches both native bands and ends at 0.2.
  for (const auto& band : scaleMatches) {
    if (!(band.hardwareMinValue <= hwCur && hwCur <= band.hardwareMaxValue)) continue;
    const float v = band.sourceMinValue + (band.sourceMaxValue - band.sourceMinValue) *
                                              (hwCur - band.hardwareMinValue) /
                                              std::max(0.0001f, band.hardwareMaxValue - band.hardwareMinValue);
    record(kCombined).value = v;
    storeReading(kCombined, v);
    // The seeker is set along with the value, so no seek ramps the output back towards the old
    // value.
    record(kCombined).seekerValue = v;
    // Software is clamped into the last matched band's range, e.g. to 1 inside kNativeHardware,
    // and is written only when that clamp changes it.
    swNew = swCur <= band.softwareMinValue ? band.softwareMinValue
            : swCur >= band.softwareMaxValue ? band.softwareMaxValue
                                             : swCur;
  }
  if (swNew != swCur && softwareSubController)
    softwareSubController->setValue(Control::softwareBrightness, ControlInput(swNew));
  if (auto slider = recordOf(kCombined).slider) slider->refresh();
}

void Combined::scheduleSync() {
  std::weak_ptr<Controller> weak = weak_from_this();
  // The weak capture lets a controller dropped in the meantime skip the sync; refresh runs first
  // so the bands match the sub-controllers' current ranges.
  platform::mainQueue().asyncAfter(kSyncDelay, [weak] {
    auto self = std::dynamic_pointer_cast<Combined>(weak.lock());
    if (!self) return;
    self->refresh();
    self->syncFromHardware();
  });
}

void Combined::updateForEDR() {
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  auto color = std::dynamic_pointer_cast<Color>(softwareSubController);
  auto apple = std::dynamic_pointer_cast<Apple>(hardwareSubController);
  if (!display || !color || !apple) return;
  // The value is re-applied only for an Apple display with XDR headroom, the preference set and a
  // recent enough system, whose hardware is full or unknown and whose software is above 1. Every
  // other case just refreshes.
  if (appPrefsBool(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded) &&
      (display->isAppleCapable || display->isAppleMade) && platform::isOperatingSystemAtLeast(10, 15, 4)) {
    auto screen = findScreenForDisplay(platform::screens(), *display);
    if (screen && static_cast<float>(screen->maximumPotentialEDR) > 7.0f) {
      const auto hardware = apple->recordOf(Control::hardwareBrightness).value;
      const auto software = color->recordOf(Control::softwareBrightness).value;
      if ((!hardware || *hardware == 1.0f) && software && *software > 1.0f) {
        applyCurrentValue();
        return;
      }
    }
  }
  refresh();
}

bool Combined::stepValue(Control control, StepDirection direction, StepSize size, StepFeedback feedback) {
  const bool silent = feedback == StepFeedback::silent;
  const bool indicator = appPrefsBool(PrefKey::showOSDColorTableManipulatedBrightnessIndicator);
  // Without a colour software controller, with the indicator preference clear, or for a silent
  // step, the base step and its plain OSD are used.
  if (control != kCombined || !std::dynamic_pointer_cast<Color>(softwareSubController) || !indicator || silent)
    return Controller::stepValue(control, direction, size, feedback);
  const bool changed = Controller::stepValue(control, direction, size, StepFeedback::silent);
  const float lo = recordOf(control).minValue.value_or(0.0f);
  const float hi = recordOf(control).maxValue.value_or(1.0f);
  const float cur = floatValue(control).value_or(hi);
  const float combined = recordOf(kCombined).value.value_or(1.0f);
  // No value passes these defaults, so without the slider marks no chevron is shown.
  float maxHW = 999.0f, minHW = -1.0f;
  if (auto slider = recordOf(kCombined).slider) {
    if (auto m = slider->snapTo.find("Max HW"); m != slider->snapTo.end()) maxHW = m->second;
    if (auto m = slider->snapTo.find("Min HW"); m != slider->snapTo.end()) minHW = m->second;
  }
  std::string symbol;
  double offset = 0;
  // A chevron up marks the upscale range above Max HW, and a chevron down the software-dimmed
  // range below Min HW.
  if (combined > maxHW) {
    symbol = "chevron.up";
    offset = 1;
  } else if (minHW > combined) {
    symbol = "chevron.down";
    offset = -1;
  }
  auto display = std::dynamic_pointer_cast<Display>(device.lock());
  // The OSD fill is counted in 64ths of the range, e.g. 0.8 on 0–1.6 fills 32.
  const float filled = std::trunc((cur - lo) / (hi - lo) * 64.0f);
  NativeOSD::showWithIndicator(display ? display->identifier : 0, control, filled, symbol, offset);
  return changed;
}

}  // namespace orvane
