/*
 * Dims display brightness when the screensaver starts and gives it back afterwards, and handles
 * the sleep and wake work of every controller. dimForScreensaver lowers brightness or switches off
 * secondary DDC backlights, and records what it changed in each display's restoreState.
 * refreshBacklightState later reads those records, sends the old values and clears them. If it
 * cannot act yet, the records stay for a later call. The sleep and wake helpers hand one call to
 * each controller of each display.
 */
#include "controls/screensaver_dimming.h"

#include <algorithm>
#include <set>

#include "base/app_state.h"
#include "base/prefs.h"
#include "controls/apple.h"
#include "controls/combined.h"
#include "controls/ddc.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/dispatch.h"

namespace orvane {
namespace {

// The display's DDC backlight can be switched.
std::shared_ptr<DDC> switchableBacklight(const Display& display) {
  // A backlight counts as switchable only when the display has a DDC controller and the prefs do
  // not mark its hardwareBacklight control unavailable.
  auto ddc = ddcController(display);
  if (!ddc || ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwareBacklight)) return nullptr;
  return ddc;
}

// The pref's presence is checked rather than its value, so a stored 0 dims to black; with no pref
// the level is 0.5.
float dimLevel(const Display& display) {
  return display.prefsExists(PrefKey::dimBrightnessOnScreenSaverTo)
             ? display.prefsFloat(PrefKey::dimBrightnessOnScreenSaverTo)
             : 0.5f;
}

// The app is awake and no reconfiguration request is pending: the displays'
// outputs, the monitors' writes among them, take what they are sent.
bool outputsTakeValues() {
  // False when there is no app object.
  return app && !app->isSleep && !(app->displayReconfigurationToken && app->displayReconfigurationToken->value);
}

// Calls `act` on every controller of every display, once each (a controller
// may serve several controls).
template <class Act>
void forEachController(Act act) {
  for (const auto& display : allDisplays()) {
    // The set is rebuilt for each display, so a controller held by two displays is called once per
    // display.
    std::set<Controller*> seen;
    for (const auto& [control, controller] : display->controller)
      if (controller && seen.insert(controller.get()).second) act(*controller);
  }
}

void backlightOnLater(const std::shared_ptr<DDC>& ddc) {
  std::weak_ptr<Controller> weak = ddc;
  // Only a weak reference rides in the delayed block, so a controller dropped during the delay is
  // not kept alive and the switch-on is skipped.
  platform::globalQueue(platform::QoS::background).asyncAfter(kBacklightRestoreDelay, [weak] {
    if (auto controller = std::dynamic_pointer_cast<DDC>(weak.lock())) controller->setBacklight(true, DDC::BacklightForce::yes, DDC::BacklightWait::no);
  });
}

}  // namespace

void dimForScreensaver() {
  for (auto& display : allDisplays()) {
    // A display that dims its brightness leaves through the continue below, so it never reaches
    // the backlight-off branch, even with that pref set.
    auto [control, controller] = display->brightnessController();
    if (display->prefsBool(PrefKey::isDimBrightnessOnScreenSaver) && controller) {
      float d = dimLevel(*display);
      // On the main display, a software or combined control never dims below 0.3, and an Apple
      // hardware control never below 0.1. For example, a level of 0.05 becomes 0.3 or 0.1.
      if (display->isMainDisplay()) {
        if (control == Control::softwareBrightness || control == Control::combinedBrightness)
          d = std::max(kMainDisplaySoftwareDimFloor, d);
        else if (control == Control::hardwareBrightness && std::dynamic_pointer_cast<Apple>(controller))
          d = std::max(kMainDisplayNativeDimFloor, d);
      }
      auto current = controller->floatValue(control);
      // Dimming only ever lowers. With current 0.4 and level 0.5 nothing is sent and no restore
      // value is saved, so refreshBacklightState leaves that display alone; an unreadable value is
      // skipped too.
      if (current && *current > d) {
        display->restoreState.dimBrightnessOnScreensaverRestoreValue = *current;
        controller->setValue(control, ControlInput(d));
      }
      continue;
    }
    // Only secondary displays whose backlight is on at the time are switched off.
    if (display->prefsBool(PrefKey::ddcBacklightOffWhenScreenSaverNonMain) && !display->isMainDisplay() &&
        display->backlightState)
      if (auto ddc = switchableBacklight(*display))
        if (!ddc->setBacklight(false, DDC::BacklightForce::no, DDC::BacklightWait::no))
          display->restoreState.backlightScreenSaverOff = true;
  }
}

void refreshBacklightState() {
  // While asleep or reconfiguring nothing is touched, and the saved values wait for the next call.
  if (!outputsTakeValues()) return;
  for (auto& display : allDisplays()) {
    if (!display->restoreState.dimBrightnessOnScreensaverRestoreValue) continue;
    auto [control, controller] = display->brightnessController();
    if (!controller) continue;  // kept for a later call
    const float restore = *display->restoreState.dimBrightnessOnScreensaverRestoreValue;
    controller->setValue(control, ControlInput(restore));
    // A second, delayed switch-on happens only in one case: combined brightness dimmed to a level
    // of exactly 0, restored to above 0, with the pref that turns the backlight off at zero.
    if (restore > 0 && control == Control::combinedBrightness && dimLevel(*display) == 0 &&
        display->prefsBool(PrefKey::ddcBacklightOffWhenCombinedDimmedToZero))
      if (auto ddc = switchableBacklight(*display)) backlightOnLater(ddc);
    // Cleared only after the value was sent, so a display without a brightness controller keeps
    // it.
    display->restoreState.dimBrightnessOnScreensaverRestoreValue.reset();
  }
  for (auto& display : allDisplays()) {
    if (!display->restoreState.backlightScreenSaverOff) continue;
    // The flag stays set while the display has no DDC controller. When it has one, the backlight
    // is forced on now and again after kBacklightRestoreDelay.
    if (auto ddc = ddcController(*display)) {
      ddc->setBacklight(true, DDC::BacklightForce::yes, DDC::BacklightWait::no);
      backlightOnLater(ddc);
      display->restoreState.backlightScreenSaverOff = false;
    }
  }
}

void takeBackChangesMadeAsleep() {
  forEachController([](Controller& controller) { controller.takeBackChangesMadeAsleep(); });
}

void stopSeeksForSleep() {
  forEachController([](Controller& controller) { controller.stopSeekForSleep(); });
}

void resumeSeeksStoppedBySleep() {
  if (!outputsTakeValues()) return;
  forEachController([](Controller& controller) { controller.resumeSeekStoppedBySleep(); });
}

void raiseDimmedBrightnessAfterWake() {
  // When the pref allows full dimming to survive wake, nothing is raised.
  if (appPrefsBool(PrefKey::allowRestoreFullDimming)) return;
  for (auto& display : allDisplays()) {
    // Offline displays are skipped.
    if (!display->isOnline) continue;
    if (auto combined = combinedController(*display)) {
      auto v = combined->floatValue(Control::combinedBrightness);
      // Example: combined at 0.02 becomes 0.15 and the software check is skipped. At 0.2, or when
      // unreadable, the software control is checked next.
      if (v && *v < kWakeBrightnessFloor) {
        combined->setValue(Control::combinedBrightness, ControlInput(kWakeBrightnessFloor));
        continue;
      }
    }
    // Software brightness is found under its own key in the display's controller map, whatever
    // controller holds it.
    auto it = display->controller.find(Control::softwareBrightness);
    if (it == display->controller.end() || !it->second) continue;
    auto v = it->second->floatValue(Control::softwareBrightness);
    if (v && *v < kWakeBrightnessFloor)
      it->second->setValue(Control::softwareBrightness, ControlInput(kWakeBrightnessFloor));
  }
}

}  // namespace orvane
