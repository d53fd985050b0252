// Ambient-light compensation around the app's own brightness changes, the
// display's brightness controller and whether its gamma tables may be used.
// Main thread only: the restores run on the main queue.
#include <memory>

#include "base/app_state.h"
#include "base/prefs.h"
#include "controls/color.h"
#include "controls/controller.h"
#include "display/display.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/native_brightness.h"

namespace orvane {
namespace {

// The Color controller is upscaling brightness above the standard range.
bool isUpscaling(const Color& color) {
  // An absent software-brightness value counts as not upscaling; with HDR upscale on, 1.2 is
  // upscaling and 1.0 is not.
  const auto value = color.recordOf(Control::softwareBrightness).value;
  return color.isHDRUpscale && value && *value > 1.0f;
}

}  // namespace

// Linear search of the device list by address. The delayed restores hold a weak pointer made from
// this, so a display that leaves the list within the delay is not touched, and one never in the
// list gets no restore.
std::shared_ptr<Display> Display::sharedFromList() const {
  for (const auto& device : devices())
    if (device.get() == this) return std::dynamic_pointer_cast<Display>(device);
  return nullptr;
}

// Without compensation the answer is false whatever is asked. When switching, the answer is the
// requested state unless readBack asks the system afterwards.
bool Display::setAutoBrightness(std::optional<bool> state, SeekSuspension seek, UpscalingSuspension upscaling,
                                ReadBack readBack) {
  if (!hasAutoBrightness) return false;
  bool answer = false;
  if (!state) {
    // Only suspended by the app: the compensation counts as on.
    if ((seek == SeekSuspension::honour && restoreState.autoBrightnessDisabledForControllerSeek) ||
        (upscaling == UpscalingSuspension::honour && restoreState.autoBrightnessDisabledForUpscaling))
      return true;
  } else {
    platform::enableAmbientLightCompensation(identifier, *state);
    answer = *state;
  }
  if (readBack == ReadBack::skip) return answer;
  return platform::displayAmbientLightCompensationEnabled(identifier);
}

// The flag is set only when the compensation was on or upscaling already holds it off, so a
// compensation the user had off is never switched on by the later restore.
void Display::suspendAutoBrightnessForControllerSeek() {
  if (!hasAutoBrightness || restoreState.autoBrightnessDisabledForControllerSeek) return;
  // While upscaling keeps the compensation off there is nothing to switch.
  if (!restoreState.autoBrightnessDisabledForUpscaling) {
    if (!platform::displayAmbientLightCompensationEnabled(identifier)) return;
    platform::enableAmbientLightCompensation(identifier, false);
  }
  restoreState.autoBrightnessDisabledForControllerSeek = true;
}

void Display::scheduleAutoBrightnessRestoreAfterSeek(Control control) {
  if (!hasAutoBrightness || !restoreState.autoBrightnessDisabledForControllerSeek) return;
  auto it = controller.find(control);
  if (it == controller.end() || !it->second) return;
  auto moving = it->second;
  // Still moving: nothing is scheduled yet; a call after the movement ends schedules the restore.
  if (moving->isSeeking()) return;
  std::weak_ptr<Display> weak = sharedFromList();
  // The restore rechecks the flag and the captured controller, so a movement that starts again
  // within the delay cancels it.
  platform::mainQueue().asyncAfter(kAutoBrightnessRestoreDelay, [weak, moving, control] {
    if (auto display = weak.lock()) display->restoreAutoBrightnessAfterSeek(moving, control);
  });
}

void Display::restoreAutoBrightnessAfterSeek(const std::shared_ptr<Controller>& moving, Control control) {
  if (!restoreState.autoBrightnessDisabledForControllerSeek || (moving && moving->isSeeking())) return;
  if (hasAutoBrightness) {
    // Upscaling still keeps it off: its own restore switches it back on.
    if (!restoreState.autoBrightnessDisabledForUpscaling &&
        !platform::displayAmbientLightCompensationEnabled(identifier)) {
      platform::enableAmbientLightCompensation(identifier, true);
      // The ambient-light state is reset after switching back on; without compensation support
      // only this reset runs.
      platform::resetAmbientLightAll();
    }
  } else {
    platform::resetAmbientLightAll();
  }
  // Cleared on every path that gets here, also when upscaling still keeps the compensation off.
  restoreState.autoBrightnessDisabledForControllerSeek = false;
}

void Display::suspendAutoBrightnessForUpscaling() {
  if (!hasAutoBrightness || restoreState.autoBrightnessDisabledForUpscaling) return;
  // With this setting on, the compensation stays on during upscaling and no flag is set.
  if (prefsBool(PrefKey::allowAppleAutoBrightnessDuringXDRUpscale)) return;
  if (!restoreState.autoBrightnessDisabledForControllerSeek) {
    if (!platform::displayAmbientLightCompensationEnabled(identifier)) return;
    platform::enableAmbientLightCompensation(identifier, false);
  }
  restoreState.autoBrightnessDisabledForUpscaling = true;
}

void Display::scheduleAutoBrightnessRestoreAfterUpscaling() {
  if (!hasAutoBrightness || !restoreState.autoBrightnessDisabledForUpscaling) return;
  auto it = controller.find(Control::softwareBrightness);
  if (it == controller.end()) return;
  auto color = std::dynamic_pointer_cast<Color>(it->second);
  // Only a Color software-brightness controller that has stopped upscaling gets a restore.
  if (!color || isUpscaling(*color)) return;
  std::weak_ptr<Display> weak = sharedFromList();
  platform::mainQueue().asyncAfter(kAutoBrightnessRestoreDelay, [weak, color] {
    if (auto display = weak.lock()) display->restoreAutoBrightnessAfterUpscaling(color);
  });
}

void Display::restoreAutoBrightnessAfterUpscaling(const std::shared_ptr<Color>& color) {
  if (!restoreState.autoBrightnessDisabledForUpscaling || (color && isUpscaling(*color))) return;
  if (hasAutoBrightness) {
    if (!restoreState.autoBrightnessDisabledForControllerSeek &&
        !platform::displayAmbientLightCompensationEnabled(identifier)) {
      platform::enableAmbientLightCompensation(identifier, true);
      platform::resetAmbientLightAll();
    }
  } else {
    platform::resetAmbientLightAll();
  }
  restoreState.autoBrightnessDisabledForUpscaling = false;
}

std::pair<Control, std::shared_ptr<Controller>> Display::brightnessController() const {
  // An entry that holds a null controller counts as absent and falls through to the next choice.
  auto find = [this](Control control) -> std::shared_ptr<Controller> {
    auto it = controller.find(control);
    return it == controller.end() ? nullptr : it->second;
  };
  if (!isNonAppleHDR()) {
    if (auto c = find(Control::combinedBrightness)) return {Control::combinedBrightness, c};
    if (auto c = find(Control::hardwareBrightness)) return {Control::hardwareBrightness, c};
  }
  if (auto c = find(Control::softwareBrightness)) return {Control::softwareBrightness, c};
  return {Control::combinedBrightness, nullptr};
}

bool Display::isColorManipulationAllowed() const {
  // Allowed only with colour-table capability and none of the three settings on.
  return isColorTableCapable && !prefsBool(PrefKey::disableSoftwareAdjustments) &&
         !prefsBool(PrefKey::disableColorManipulation) &&
         !appPrefsBool(PrefKey::disableColorManipulationForAllDisplays);
}

}  // namespace orvane
