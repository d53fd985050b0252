/*
 * Shows the system's on-screen overlay for a control change. imageFor picks the image from the
 * control and value, and show turns value and maximum into filled and total chiclets before
 * passing them to the shared OSD manager. When there is no manager the call returns without
 * showing anything.
 */
#include "keyboard/native_osd.h"

#include <cmath>

#include "platform/system/osd_manager.h"

namespace orvane {
namespace {

constexpr int kPriority = 500;
constexpr int kFadeMilliseconds = 1000;

// A chiclet count from a level; a level that is not a finite number shows none.
int chiclets(double level) {
  if (!std::isfinite(level) || level <= 0) return 0;
  // Levels of 1e9 or more are clamped to that count, so the cast to int cannot overflow.
  if (level >= 1e9) return 1000000000;
  return static_cast<int>(level);
}

}  // namespace

std::string NativeOSD::imageFor(Control control, float value) {
  switch (control) {
    case Control::hardwareContrast:
    case Control::contrast:
      return platform::OSDImageName::contrast;
    case Control::volume:
      // A volume of zero or below shows the muted image.
      return value > 0 ? platform::OSDImageName::volume : platform::OSDImageName::volumeMuted;
    case Control::mute:
      return platform::OSDImageName::volumeMuted;
    default:
      return platform::OSDImageName::brightness;
  }
}

void NativeOSD::show(std::uint32_t displayID, Control control, SixteenChiclet sixteenChiclet, Locked locked,
                     std::optional<std::string>, float value, float maximum, double, SymbolWeight, double, double, int,
                     std::optional<platform::Color>, std::optional<std::string>, int, std::optional<platform::Color>) {
  platform::OSDManager* manager = platform::OSDManager::shared();
  if (!manager) return;
  int filled = 0;
  int total = 0;
  if (sixteenChiclet == SixteenChiclet::yes) {
    total = 16;
    // Example: value 0.5 with maximum 1 gives round(8), so 8 of 16 chiclets; a zero maximum gives
    // none.
    filled = maximum != 0 ? chiclets(std::round(16.0 * value / maximum)) : 0;
  } else {
    // The cast truncates instead of rounding: a value of 0.376 gives 37 chiclets.
    filled = chiclets(static_cast<double>(value) * 100.0);
    total = chiclets(static_cast<double>(maximum) * 100.0);
  }
  manager->showImage(imageFor(control, value), displayID, kPriority, kFadeMilliseconds, filled, total, locked == Locked::yes);
}

}  // namespace orvane
