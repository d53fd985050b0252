// The contrast, gamma, colour-temperature and night-shift keys: one step of one
// control on every target display (night shift: on the app-wide controller).
// Asleep or while a reconfiguration is pending these do nothing but leave the
// held key alone; the repeat loop ends the hold on its own checks.
#include "base/app_state.h"
#include "base/prefs.h"
#include "controls/blue_light.h"
#include "display/display.h"
#include "keyboard/keyboard.h"

namespace orvane {
namespace {

using ControllerDirection = Controller::StepDirection;
using ControllerSize = Controller::StepSize;


std::shared_ptr<Controller> pictureControllerFor(const Display& display, Control control) {
  auto it = display.controller.find(control);
  return it == display.controller.end() ? nullptr : it->second;
}

// The monitor's own contrast over DDC unless the display prefers the colour-table one.
std::optional<Control> contrastControlOf(const Display& display) {
  const bool software = display.controller.count(Control::contrast) > 0;
  if (software && display.prefsBool(PrefKey::preferSoftwareContrastControl)) return Control::contrast;
  if (display.controller.count(Control::hardwareContrast)) return Control::hardwareContrast;
  if (software) return Control::contrast;
  return std::nullopt;
}

// Steps the control `controlOf` picks on every target display that has one.
template <typename ControlOf>
void stepTargets(Keyboard& keyboard, ControlOf controlOf, ControllerDirection direction, ControllerSize size) {
  if (!app || app->isSleep) return;
  if (!app->displayReconfigurationToken->isIdle()) return;
  for (const auto& display : keyboard.targetDisplays(BuiltInOnly::no, AllDisplays::no)) {
    const std::optional<Control> control = controlOf(*display);
    if (!control) continue;
    if (auto controller = pictureControllerFor(*display, *control))
      controller->stepValue(*control, direction, size, Controller::StepFeedback::shown);
  }
}

}  // namespace

void Keyboard::changeContrast(StepDirection direction, StepSize size) {
  stepTargets(*this, contrastControlOf, direction, size);
}

void Keyboard::changeGamma(StepDirection direction) {
  stepTargets(
      *this, [](const Display&) -> std::optional<Control> { return Control::gamma; }, direction, ControllerSize::normal);
}

void Keyboard::changeTemperature(StepDirection direction) {
  stepTargets(
      *this, [](const Display&) -> std::optional<Control> { return Control::temperature; }, direction,
      ControllerSize::normal);
}

void Keyboard::changeBlueLight(StepDirection direction) {
  if (!platform::BlueLightClient::supportsBlueLightReduction()) return keyUp();
  platform::BlueLightStatus status;
  // A status that cannot be read stays all zero: night shift counts as off.
  (void)blueLightClient().getBlueLightStatus(status);
  // Holding the key never switches night shift on.
  if (!status.enabled()) return keyUp();
  if (!app) return;
  auto it = app->controller.find(Control::blueLight);
  if (it == app->controller.end() || !it->second) return;
  it->second->stepValue(Control::blueLight, direction, ControllerSize::normal, Controller::StepFeedback::shown);
}

}  // namespace orvane
