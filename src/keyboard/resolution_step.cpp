// The resolution step: each press moves a pending amount along the display's
// resolution-slider entries and previews the entry it points at; the switch
// follows 1.0 s after the last press, so a burst of presses makes one switch.
// A labelled entry (current, default, native, a favourite) holds a repeating
// key for nine further presses.
#include <algorithm>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/mode_switch_aftermath.h"
#include "keyboard/keyboard.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "ui/native_osd.h"

namespace orvane {
namespace {

// Presses that stay on a labelled entry after arriving on it, plus the one that moves on.
constexpr std::int64_t kResolutionStick = 10;
// The magnification view needs at least this many entries.
constexpr std::size_t kMagnificationMinimumEntries = 12;

bool magnificationView(std::size_t count) {
  if (appPrefsBool(PrefKey::doNotUsePercentageForResolutionSlider) ||
      appPrefsBool(PrefKey::doNotRestrictResolutionToNativeInSlider))
    return false;
  return count >= kMagnificationMinimumEntries && appPrefsBool(PrefKey::resolutionSliderAsMagnificationLevel);
}

std::size_t clampedTarget(std::size_t current, std::int64_t amount, std::size_t count) {
  const std::int64_t target = static_cast<std::int64_t>(current) + amount;
  return static_cast<std::size_t>(std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(count) - 1));
}

std::string previewText(const DisplayResolutionSlider& entry) {
  std::string text = std::to_string(entry.resolution.width) + "x" + std::to_string(entry.resolution.height);
  if (entry.text) text += "\n(" + *entry.text + ")";
  return text;
}

}  // namespace

void Keyboard::changeResolution(int direction, std::int64_t applyToken) {
  log("resolutionUp/Down keyboard event registered");
  auto display = activeDisplay(UseMainScreen::no);
  if (!display) return;
  const auto [entries, current] = display->resolutionSliderEntries();
  // An empty list has no entry to preview or switch to.
  if (entries.empty()) {
    log("No resolutions to step through for display " + display->prefsId());
    return;
  }
  const std::size_t count = entries.size();

  if (applyToken != 0) {
    resolutionToken.lastAccess = platform::secondsSinceReferenceDate();
    if (resolutionToken.value != applyToken) return;
    resolutionSwitchDue.reset();
    NativeOSD::dismissAllWindows();
    const std::size_t target = clampedTarget(current, resolutionChangeAmount, count);
    resolutionChangeAmount = 0;
    display->setResolution(entries[target].resolution.displayModeNumber, KeepProtections::no);
    if (app) app->updateMenu();
    afterModeSwitch(*display);
    return;
  }

  const bool magnification = magnificationView(count);
  if (resolutionChangeStickCounter > 0) resolutionChangeStickCounter -= 1;
  if (resolutionChangeStickCounter <= 0) {
    resolutionChangeStickCounter = 0;
    resolutionChangeAmount += magnification ? -direction : direction;
  }
  const std::size_t target = clampedTarget(current, resolutionChangeAmount, count);
  const DisplayResolutionSlider& entry = entries[target];
  if (entry.text && resolutionChangeStickCounter == 0) resolutionChangeStickCounter = kResolutionStick;

  const auto maxValue = static_cast<float>(count - 1);
  // In the magnification view the level counts from the other end: the bezel
  // is full at the first entry (the largest magnification) and empty at the last.
  const auto value = magnification ? maxValue - static_cast<float>(target) : static_cast<float>(target);
  NativeOSD::show({.displayID = display->identifier,
                   .value = value,
                   .maxValue = maxValue,
                   .icon = magnification ? "plus.magnifyingglass" : "rectangle.stack",
                   .text = previewText(entry),
                   .textYOffset = magnification ? -62.0 : -15.0});

  resolutionToken.lastAccess = platform::secondsSinceReferenceDate();
  const std::int64_t number = resolutionToken.value.value_or(0) + 1;
  resolutionToken.value = number;
  resolutionSwitchDue = resolutionToken.lastAccess + kResolutionSwitchDelay;
  auto self = shared_from_this();
  platform::mainQueue().asyncAfter(kResolutionSwitchDelay,
                                   [self, number] { self->changeResolution(0, number); });
}

}  // namespace orvane
