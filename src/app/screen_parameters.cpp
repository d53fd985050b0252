#include "app/screen_parameters.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/app_delegate.h"
#include "base/log.h"
#include "controls/hdr_upscaling.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/system/system_info.h"

namespace orvane {
namespace {

struct State {
  std::optional<double> lastScreenParametersChange;  // taken at first use
  bool screenParametersRerunPending = false;
  std::optional<bool> hasEDRValues;  // macOS 10.15.4 or later, noted once
};

State& screenState() {
  static State s;
  return s;
}

// The screen's value, at least 1.0; 1.0 without a screen.
float atLeastOne(std::optional<double> value) { return static_cast<float>(std::max(1.0, value.value_or(1.0))); }

// Times are seconds since the reference date: at today's dates a double steps
// by about a ten-millionth of a second, so the time between two of them can
// come out that much short. A call the whole interval after the last
// evaluation is outside the window.
constexpr double kClockStep = 1e-6;

}  // namespace

void resetScreenParameterGlobals() { screenState() = State{}; }

void screenParametersChanged(ScreenParametersCall call) {
  State& s = screenState();
  const double now = platform::secondsSinceReferenceDate();
  if (!s.lastScreenParametersChange) s.lastScreenParametersChange = now;
  if (now - *s.lastScreenParametersChange < kScreenParametersMinimumInterval - kClockStep) {
    if (call == ScreenParametersCall::rerun || s.screenParametersRerunPending) return;
    s.screenParametersRerunPending = true;
    platform::mainQueue().asyncAfter(kScreenParametersRerunDelay,
                                     [] { screenParametersChanged(ScreenParametersCall::rerun); });
    return;
  }
  s.screenParametersRerunPending = false;
  s.lastScreenParametersChange = now;
  if (!s.hasEDRValues) s.hasEDRValues = platform::isOperatingSystemAtLeast(10, 15, 4);
  for (auto& display : allDisplays()) {
    refreshHDRUpscaling(*display);
    float reference = 1.0f, potential = 1.0f;
    if (*s.hasEDRValues) {
      const auto screen = screenForDisplayID(display->identifier);
      reference = atLeastOne(screen ? std::optional(screen->maximumReferenceEDR) : std::nullopt);
      potential = atLeastOne(screen ? std::optional(screen->maximumPotentialEDR) : std::nullopt);
    }
    if (reference == display->configuredReferenceEDR && potential == display->configuredPotentialEDR) continue;
    log("Display reference or potential EDR configuration changed");
    display->configuredReferenceEDR = reference;
    display->configuredPotentialEDR = potential;
    if (app) app->configureWithToken(0, AppDelegate::ForcePass::no, AppDelegate::FullPass::no);
  }
}

}  // namespace orvane
