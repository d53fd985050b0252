// Set-up of a display's native-brightness, colour-table, overlay, underscan
// and combined-brightness controllers, run on every set-up of the display's controllers.
#include "app/log.h"
#include "controls/apple.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "controls/overlay.h"
#include "controls/underscan.h"
#include "display/display.h"

namespace orvane {

void Display::setupAppleController() {
  if (!isAppleCapable || prefsBool(PrefKey::disableHardwareBrightness)) {
    removeAppleControllers();
    return;
  }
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
    if (software != controller.end() && std::dynamic_pointer_cast<Overlay>(software->second)) {
      if (overlayController(*this)) {
        if (!isMirroringAnotherDisplay(identifier))
          if (auto window = overlayWindow(identifier))
            if (auto& view = window->contentView()) view->setAlphaValue(0);
        destroyOverlay(identifier);
      }
      const auto snapshot = controller;
      removeOverlayControllers(snapshot, *this);
    }
    auto color = colorController(*this);
    if (!color) {
      auto self = sharedFromList();
      if (!self) {
        log("Display " + describe(identifier) + " is not in the device list, so it gets no Color controller");
        return;
      }
      color = Color::make(self);
    }
    for (Control c : Color::controlList()) controller[c] = color;
    return;
  }
  if (auto color = colorController(*this)) color->resetColorTable(true);
  const auto snapshot = controller;
  removeColorControllers(snapshot, *this);
}

void Display::setupOverlayController() {
  if (!isColorManipulationAllowed() && !prefsBool(PrefKey::disableSoftwareAdjustments)) {
    auto software = controller.find(Control::softwareBrightness);
    if (software != controller.end() && std::dynamic_pointer_cast<Color>(software->second)) {
      // The tables go back to the system before the overlay takes over.
      if (auto color = colorController(*this)) color->resetColorTable(true);
      const auto snapshot = controller;
      removeColorControllers(snapshot, *this);
    }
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
  if (overlayController(*this)) {
    if (!isMirroringAnotherDisplay(identifier))
      if (auto window = overlayWindow(identifier))
        if (auto& view = window->contentView()) view->setAlphaValue(0);
    destroyOverlay(identifier);
  }
  const auto snapshot = controller;
  removeOverlayControllers(snapshot, *this);
}

void Display::setupUnderscanController() {
  auto underscan = underscanController(*this);
  if (!underscan) {
    auto self = sharedFromList();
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
  if (auto combined = combinedController(*this)) combined->scheduleSync();
}

}  // namespace orvane
