/*
 * Gives each display stream windows that are made on first request, plus read-only accessors that
 * never make them, plus the two status-menu sliders. streamWindows installs a StreamWindows on the
 * display's streams handle the first time it is asked. pipWindowOf, fullScreenWindowOf and
 * fullScreenTargetOf read through existingStreamWindows and fall back to null, null and 0. The
 * slider factories take their start value from the display's settings and store the slider on its
 * StreamWindows. They send each change back through a weak reference, so a change after the
 * display is gone does nothing.
 */
#include "virtual/stream_windows.h"

#include "base/prefs.h"
#include "display/display.h"
#include "ui/generic_slider.h"
#include "ui/menu_slider_items.h"

namespace orvane {
namespace {

// The stream windows of `display` when it has any; null before the first use.
const StreamWindows* existingStreamWindows(const Display& display) { return display.streams.windows(); }

// A stored fraction greater than 0, else 1.0.
float storedFraction(const Display& display, PrefKey key) {
  // Any stored value not above 0 falls back to 1.0, so a stored 0 or -0.5 starts the slider at
  // 100%.
  const float stored = prefs().floatForKey(display.prefsKey(key));
  return stored > 0 ? stored : 1.0f;
}

}  // namespace

void StreamWindows::closeAll() {
  destroyPipWindow();
  destroyFullScreenStreamWindow();
}

StreamWindows& streamWindows(Display& display) {
  // The object is created only when the handle is empty; later calls return the same one, so
  // windows and sliders stored on it persist between calls.
  if (!display.streams) display.streams = DisplayStreamsHandle(std::make_shared<StreamWindows>(display));
  return *display.streams.windows();
}

std::shared_ptr<platform::Window> pipWindowOf(const Display& display) {
  const auto* windows = existingStreamWindows(display);
  return windows ? windows->pipWindow : nullptr;
}

std::shared_ptr<platform::Window> fullScreenWindowOf(const Display& display) {
  const auto* windows = existingStreamWindows(display);
  return windows ? windows->fullScreenWindow : nullptr;
}

std::uint32_t fullScreenTargetOf(const Display& display) {
  const auto* windows = existingStreamWindows(display);
  return windows ? windows->fullScreenWindowTargetDisplayID : 0;
}

std::shared_ptr<GenericSlider> makeStreamUnderscanSlider(const std::shared_ptr<Display>& display) {
  // The callback holds only this weak reference, so moving the slider after the display is
  // destroyed changes nothing.
  std::weak_ptr<Display> owner = display;
  auto slider = GenericSlider::make(
      [owner](float value) {
        if (auto d = owner.lock()) streamWindows(*d).setFullScreenStreamUnderscan(value);
      },
      percentText, "arrow.up.right.and.arrow.down.left.rectangle",
      storedFraction(*display, PrefKey::fullScreenWindowUnderscan), 0.1f, 1.0f, "Underscan:");
  // This also makes the display's stream windows if it had none yet.
  streamWindows(*display).fullScreenStreamUnderscanSlider = slider;
  return slider;
}

std::shared_ptr<GenericSlider> makePipAlphaSlider(const std::shared_ptr<Display>& display) {
  std::weak_ptr<Display> owner = display;
  auto slider = GenericSlider::make(
      [owner](float value) {
        if (auto d = owner.lock()) setPipWindowAlpha(*d, value);
      },
      percentText, "square.on.square.dashed", storedFraction(*display, PrefKey::pipWindowAlpha), 0.1f, 1.0f,
      "Alpha:");
  streamWindows(*display).pipWindowAlphaSlider = slider;
  return slider;
}

void setPipWindowAlpha(Display& display, float alpha) {
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too; 0
  // or 1.5 returns with nothing stored.
  if (!(alpha > 0 && alpha <= 1)) return;
  prefs().set(display.prefsKey(PrefKey::pipWindowAlpha), platform::Value(alpha));
  // The value is stored even with no window open, and storedFraction reads it back as the next
  // alpha slider's start value.
  if (auto window = pipWindowOf(display)) window->setAlphaValue(alpha);
}

}  // namespace orvane
