// Test fixture of the software controllers on the controls fixture Mac: a
// laptop panel with native brightness and ambient-light compensation (1), an
// Apple display (2), a plain monitor with HDR (3) and a monitor mirroring it (4).
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "app/app_delegate.h"
#include "support/app_fixture.h"
#include "base/prefs.h"
#include "controls/apple.h"
#include "controls/color.h"
#include "controls/overlay.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/clock.h"
#include "platform/sim/graphics.h"
#include "platform/sim/widgets.h"
#include "ui/controller_slider.h"
#include "support/lookups.h"

namespace orvane_test {

enum ControlsDisplay : std::uint32_t { kPanel = 1, kStudio = 2, kPlain = 3, kCopy = 4 };

class ControlsTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile("controls.json");
  }
  void TearDown() override {
    orvane::app.reset();
    AppTest::TearDown();
  }
  // Launches the app through its first pass.
  void launch() { launchApp(2.0); }

  // The display's gamma-table controller / native-brightness controller; the
  // find variants answer null when it has none.
  std::shared_ptr<orvane::Color> color(std::uint32_t id, const char* file = __builtin_FILE(),
                                       int line = __builtin_LINE()) const {
    return required(findColor(id), "colour controller of display " + std::to_string(id), {}, file, line);
  }
  std::shared_ptr<orvane::Color> findColor(std::uint32_t id) const { return orvane::colorController(*display(id)); }
  std::shared_ptr<orvane::Apple> apple(std::uint32_t id, const char* file = __builtin_FILE(),
                                       int line = __builtin_LINE()) const {
    return required(findApple(id), "native-brightness controller of display " + std::to_string(id), {}, file, line);
  }
  std::shared_ptr<orvane::Apple> findApple(std::uint32_t id) const {
    return orvane::firstController<orvane::Apple>(*display(id));
  }
  void setDisplayPref(std::uint32_t id, orvane::PrefKey key, platform::Value v) {
    orvane::prefs().set(display(id)->prefsKey(key), std::move(v));
  }
  void setAppPref(orvane::PrefKey key, platform::Value v) { orvane::prefs().set(orvane::prefsKey(key), std::move(v)); }

  platform::sim::GammaTables tables(std::uint32_t id) const { return systemDisplay(id).gamma; }
  double now() const { return platform::secondsSinceReferenceDate(); }
};

// The largest entry of the three tables, and whether every entry is a number.
inline float tablesPeak(const platform::sim::GammaTables& t) {
  float peak = 0;
  for (auto* channel : {&t.red, &t.green, &t.blue})
    for (float v : *channel) peak = std::max(peak, v);
  return peak;
}
inline bool tablesFinite(const platform::sim::GammaTables& t) {
  for (auto* channel : {&t.red, &t.green, &t.blue})
    for (float v : *channel)
      if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace orvane_test
