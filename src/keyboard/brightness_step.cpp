// The brightness key: one step on every target display, through the one
// brightness controller that suits the display. Seven passes, in order, each
// handling the displays the earlier ones left: combined brightness, colour
// tables under HDR, hardware brightness, software brightness, the hardware part
// of a combined controller, the overlay exclusions and the software fallback.
// Displays that share a picture are stepped once: a mirror target or stream
// target that was stepped is echoed on its partner instead.
#include <algorithm>
#include <cmath>

#include "base/app_state.h"
#include "controls/color.h"
#include "controls/combined.h"
#include "controls/overlay.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_targets.h"
#include "keyboard/step_level.h"
#include "ui/native_osd.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// A non-Apple display in HDR mode whose brightness stays in software, unless
// its "forceDDCBrightnessWithHDR" is set.
bool isHDRProtected(const Display& display) { return display.isNonAppleHDR(); }

std::shared_ptr<Controller> controllerFor(const Display& display, Control control) {
  auto it = display.controller.find(control);
  return it == display.controller.end() ? nullptr : it->second;
}

class BrightnessPasses {
 public:
  BrightnessPasses(DisplayList targets, Controller::StepDirection direction, Controller::StepSize size)
      : remaining_(std::move(targets)), direction_(direction), size_(size) {}

  void run() {
    combinedPass();
    colorUnderHDRPass();
    hardwarePass();
    softwarePass();
    combinedHardwarePass();
    overlayExclusions();
    softwareFallback();
    echo();
  }

 private:
  // Each pass walks the list as it stood when the pass began.
  template <typename Visit>
  void eachRemaining(Visit visit) {
    const DisplayList walk = remaining_;
    for (const auto& d : walk) visit(d);
  }

  void step(Controller& controller, Control control) {
    controller.stepValue(control, direction_, size_, Controller::StepFeedback::shown);
  }

  // The display leaves the remaining list together with every display equal
  // to it (same prefsId), and with itself even when its prefsId is empty.
  void leave(const std::shared_ptr<Display>& d) {
    std::erase_if(remaining_, [&](const auto& x) { return x == d || *x == *d; });
  }
  void handle(const std::shared_ptr<Display>& d) {
    handled_.push_back(d);
    leave(d);
  }

  void combinedPass() {
    eachRemaining([&](const auto& d) {
      auto c = combinedController(*d);
      if (!c) return;
      if (d->mirroring.isInMirrorSet && !std::dynamic_pointer_cast<Color>(c->softwareSubController)) return;
      if (isHDRProtected(*d)) return;
      step(*c, Control::combinedBrightness);
      handle(d);
    });
  }

  void colorUnderHDRPass() {
    eachRemaining([&](const auto& d) {
      auto c = combinedController(*d);
      if (!c) return;
      auto color = std::dynamic_pointer_cast<Color>(c->softwareSubController);
      if (!color || !isHDRProtected(*d)) return;
      step(*color, Control::softwareBrightness);
      handle(d);
    });
  }

  void hardwarePass() {
    eachRemaining([&](const auto& d) {
      auto hardware = controllerFor(*d, Control::hardwareBrightness);
      if (!hardware || combinedController(*d) || isHDRProtected(*d)) return;
      step(*hardware, Control::hardwareBrightness);
      handle(d);
    });
  }

  void softwarePass() {
    eachRemaining([&](const auto& d) {
      auto software = controllerFor(*d, Control::softwareBrightness);
      if (!software || combinedController(*d)) return;
      if (d->mirroring.isInMirrorSet && !std::dynamic_pointer_cast<Color>(software)) return;
      step(*software, Control::softwareBrightness);
      handle(d);
    });
  }

  void combinedHardwarePass() {
    eachRemaining([&](const auto& d) {
      auto c = combinedController(*d);
      if (!c || !c->hardwareSubController || isHDRProtected(*d)) return;
      step(*c->hardwareSubController, Control::hardwareBrightness);
      c->refresh();
      handle(d);
    });
  }

  // An overlay is never stepped on a display that shows another display's
  // picture: a mirror target, or the screen of another display's full-screen stream.
  void overlayExclusions() {
    const DisplayList present = allDisplays();
    eachRemaining([&](const auto& d) {
      if (!overlayController(*d)) return;
      if (d->mirroring.isMirrorTarget || !displaysStreamingTo(present, *d).empty()) leave(d);
    });
  }

  void softwareFallback() {
    eachRemaining([&](const auto& d) {
      if (!streamTargetsOf(handled_, *d).empty() || !mirrorTargetsOf(handled_, *d).empty()) return;
      auto software = controllerFor(*d, Control::softwareBrightness);
      if (!software) return;
      step(*software, Control::softwareBrightness);
      handle(d);
    });
  }

  // A display left unstepped whose stream target or mirror targets were
  // stepped shows the highest of their levels.
  void echo() {
    for (const auto& d : remaining_) {
      DisplayList partners;
      if (!streamTargetsOf(handled_, *d).empty())
        if (auto target = displayWithID(fullScreenTargetOf(*d))) partners.push_back(target);
      if (d->mirroring.isMirrorSource)
        for (auto& p : mirrorTargetsOf(handled_, *d)) partners.push_back(p);
      std::optional<float> level;
      for (const auto& p : partners)
        if (auto own = brightnessLevel(*p); own && (!level || *own > *level)) level = own;
      if (!level) continue;
      NativeOSD::show(
          {.displayID = d->identifier, .control = Control::softwareBrightness, .value = chicletsOf(*level)});
    }
  }

  // A partner's brightness as a share of its range: software brightness when
  // it is HDR-protected, else the first brightness control it has.
  static std::optional<float> brightnessLevel(const Display& p) {
    std::optional<Control> control;
    if (isHDRProtected(p)) {
      control = Control::softwareBrightness;
    } else {
      for (Control c : {Control::combinedBrightness, Control::hardwareBrightness, Control::softwareBrightness})
        if (p.controller.count(c)) {
          control = c;
          break;
        }
    }
    if (!control) return std::nullopt;
    auto controller = controllerFor(p, *control);
    if (!controller) return std::nullopt;
    return levelOf(*controller, *control);
  }

  DisplayList remaining_;
  DisplayList handled_;
  Controller::StepDirection direction_;
  Controller::StepSize size_;
};

}  // namespace

void Keyboard::changeBrightness(StepDirection direction, StepSize size, BuiltInOnly builtInOnly, AllDisplays all) {
  if (!app || app->isSleep) return keyUp();
  if (!app->displayReconfigurationToken->isIdle()) return keyUp();
  BrightnessPasses(targetDisplays(builtInOnly, all), direction, size).run();
}

}  // namespace orvane
