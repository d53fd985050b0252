// Test fixture of the keyboard's step commands on the keyboard-steps Mac: a
// laptop panel (1), two DDC monitors with volume, the first able to switch HDR
// (2, 3), a monitor without DDC (4), and an Apple display with native
// brightness (5) beside a monitor without it that the app knows under the same
// prefsId (6). The DDC monitors' controls start at the top of their range.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/app_delegate.h"
#include "support/app_fixture.h"
#include "base/prefs.h"
#include "controls/controller.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/sim/monitor.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"
#include "support/ddc_wire.h"
#include "support/lookups.h"

namespace orvane_test {

// The names the step tests use, from the app.
using orvane::Control;
using orvane::PrefKey;
using orvane::AllDisplays;
using orvane::BuiltInOnly;
using orvane::FeedbackSound;
using orvane::StepDirection;
using orvane::StepSize;

enum StepsDisplay : std::uint32_t { kPanel = 1, kNorth = 2, kSouth = 3, kPlain = 4, kTwinA = 5, kTwinB = 6 };

class KeyboardStepsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("keyboard_steps.json");
  }
  void TearDown() override {
    // The on-screen display's own windows are process-wide: let their fades end.
    advance(3.0);
    orvane::app.reset();
    AppTest::TearDown();
  }

 public:
  using AppTest::pointAt;
  void wait(double seconds) { advance(seconds); }
  // Launches the app; nothing answers on the buses of 4, 5 and 6, so their DDC is off.
  void launch() {
    launchApp(2.0);
    for (std::uint32_t id : {kPlain, kTwinA}) setDisplayBool(id, orvane::PrefKey::disableDDC, true);
    for (std::uint32_t id : {kPlain, kTwinA, kTwinB}) display(id)->setupControllers();
    advance(1.0);
  }
  // Runs a pass as the system's reconfiguration callback asks for one.
  void reconfigure() {
    orvane::app->configureWithToken(0, orvane::AppDelegate::ForcePass::yes, orvane::AppDelegate::FullPass::no);
    advance(1.0);
  }

  orvane::Keyboard& keyboard() const { return *orvane::app->keyboard; }
  void setDisplayBool(std::uint32_t id, orvane::PrefKey key, bool on) {
    orvane::prefs().set(display(id)->prefsKey(key), platform::Value(on));
  }
  void setAppInteger(orvane::PrefKey key, long long v) {
    orvane::prefs().set(orvane::prefsKey(key), platform::Value(v));
  }
  // The display's controller of `control`; the find variant answers null without one.
  std::shared_ptr<orvane::Controller> controller(std::uint32_t id, orvane::Control control,
                                                 const char* file = __builtin_FILE(), int line = __builtin_LINE()) const {
    return required(findController(id, control),
                    "controller of " + std::string(orvane::rawValue(control)) + " on display " + std::to_string(id), {},
                    file, line);
  }
  std::shared_ptr<orvane::Controller> findController(std::uint32_t id, orvane::Control control) const {
    auto d = display(id);
    auto it = d->controller.find(control);
    return it == d->controller.end() ? nullptr : it->second;
  }
  // The control's value; none when the display has no controller of it or it has no value.
  std::optional<float> value(std::uint32_t id, orvane::Control control) const {
    auto c = findController(id, control);
    return c ? c->floatValue(control) : std::nullopt;
  }
  float valueOf(std::uint32_t id, orvane::Control control, const char* file = __builtin_FILE(),
                int line = __builtin_LINE()) const {
    return *required(controller(id, control, file, line)->floatValue(control),
                     "value of " + std::string(orvane::rawValue(control)) + " on display " + std::to_string(id), {},
                     file, line);
  }
  // Every display is a target, except those whose keyboard control is off.
  void targetAll() { setAppInteger(orvane::PrefKey::videoKeyboardControlTarget, 9); }

  static std::vector<platform::sim::OSDShow> bezelsSince(std::size_t from) {
    auto all = platform::sim::osdShows();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }
  static float gammaPeak(std::uint32_t id) {
    auto g = systemDisplay(id).gamma;
    float peak = 0;
    for (auto* channel : {&g.red, &g.green, &g.blue})
      for (float v : *channel) peak = std::max(peak, v);
    return peak;
  }
};

}  // namespace orvane_test
