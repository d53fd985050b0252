// Set-up of a display's native-brightness, colour-table, overlay, underscan
// and combined-brightness controllers, run on every set-up of the display's controllers.
#include "base/log.h"
#include "controls/apple.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "controls/overlay.h"
#include "controls/underscan.h"
#include "display/display.h"

namespace orvane {
namespace {

// Takes the overlay off the display: its window goes transparent (unless the
// display mirrors another, whose overlay it shares) and is destroyed, and the
// display's overlay controllers are removed.
void removeOverlay(Display& display) {
  // The window is hidden and the overlay destroyed only when an overlay controller exists. Removal
  // of the overlay controllers below runs either way.
  if (overlayController(display)) {
    if (!isMirroringAnotherDisplay(display.identifier))
      if (auto window = overlayWindow(display.identifier))
        if (auto& view = window->contentView()) view->setAlphaValue(0);
    destroyOverlay(display.identifier);
  }
  // The removal walks this copy of the controller map, not the live map.
  const auto snapshot = display.controller;
  removeOverlayControllers(snapshot, display);
}

// Gives the display's gamma tables back to the system and removes its colour controllers.
void removeColor(Display& display) {
  // The colour table is reset before the colour controllers are removed.
  if (auto color = colorController(display)) color->resetColorTable(true);
  const auto snapshot = display.controller;
  removeColorControllers(snapshot, display);
}

}  // namespace

void Display::setupAppleController() {
  if (!isAppleCapable || prefsBool(PrefKey::disableHardwareBrightness)) {
    removeAppleControllers();
    return;
  }
  // An existing Apple controller is reused. A new one is made only for a display found in the
  // device list; otherwise the method logs and hardwareBrightness stays unset.
  auto apple = firstController<Apple>(*this);
  if (!apple) {
    auto self = sharedFromList();
    if (!self) {
      log("Display " + describe(identifier) + " is not in the device list, so it gets no Apple controller");
      return;
    }
    apple = Apple::make(self);
  }
  controller[Control::hardwareBrightness] = apple;
}

void Display::removeAppleControllers() { orvane::removeAppleControllers(*this); }

void Display::setupColorController() {
  if (isColorManipulationAllowed()) {
    auto software = controller.find(Control::softwareBrightness);
    // An overlay holding software brightness is taken down before the colour controller takes the
    // same control.
    if (software != controller.end() && std::dynamic_pointer_cast<Overlay>(software->second)) removeOverlay(*this);
    auto color = colorController(*this);
    if (!color) {
      auto self = sharedFromList();
      if (!self) {
        log("Display " + describe(identifier) + " is not in the device list, so it gets no Color controller");
        return;
      }
      color = Color::make(self);
    }
    // One Color instance is registered under every control in Color::controlList.
    for (Control c : Color::controlList()) controller[c] = color;
    return;
  }
  removeColor(*this);
}

void Display::setupOverlayController() {
  // Colour and overlay exclude each other: when colour manipulation is allowed, this method
  // removes the overlay.
  if (!isColorManipulationAllowed() && !prefsBool(PrefKey::disableSoftwareAdjustments)) {
    auto software = controller.find(Control::softwareBrightness);
    // The tables go back to the system before the overlay takes over.
    if (software != controller.end() && std::dynamic_pointer_cast<Color>(software->second)) removeColor(*this);
    auto overlay = overlayController(*this);
    if (!overlay) {
      auto self = sharedFromList();
      if (!self) {
        log("Display " + describe(identifier) + " is not in the device list, so it gets no Overlay controller");
        return;
      }
      overlay = Overlay::make(self);
    }
    controller[Control::softwareBrightness] = overlay;
    return;
  }
  removeOverlay(*this);
}

void Display::setupUnderscanController() {
  auto underscan = underscanController(*this);
  if (!underscan) {
    auto self = sharedFromList();
    // Unlike the other set-ups, a display missing from the device list gets no underscan
    // controller and no log line.
    if (!self) return;
    underscan = Underscan::make(self);
  }
  controller[Control::underscan] = underscan;
}

void Display::removeUnderscanControllers() {
  const auto snapshot = controller;
  removeControllersOfType<Underscan>(snapshot, *this);
}

void Display::setupCombinedController() {
  // The test reads the entries the brightness set-ups write, so it gives the right answer only
  // after they have run. An existing combined controller is refreshed in place rather than
  // replaced.
  if (!prefsBool(PrefKey::disableCombinedBrightness) && controller.count(Control::softwareBrightness) &&
      controller.count(Control::hardwareBrightness)) {
    if (auto combined = combinedController(*this)) {
      combined->updateSubControllers();
      combined->refresh();
      return;
    }
    auto self = sharedFromList();
    if (!self) return;
    controller[Control::combinedBrightness] = Combined::make(self);
    return;
  }
  const auto snapshot = controller;
  removeCombinedControllers(snapshot, *this);
}

void Display::scheduleCombinedSync() {
  // Does nothing when the display has no combined controller.
  if (auto combined = combinedController(*this)) combined->scheduleSync();
}

}  // namespace orvane
