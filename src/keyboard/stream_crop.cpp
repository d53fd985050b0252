// The crop keys of the full-screen stream and the picture-in-picture window:
// a step moves one edge or one size of the crop by as many points of the
// source display as the held key has repeated; the toggle switches cropping.
// The crop lives in the per-display settings the stream windows read.
#include <algorithm>
#include <cmath>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

bool isPip(const std::string& kind) { return kind == "pip"; }

std::shared_ptr<platform::Window> streamWindow(const Display& display, const std::string& kind) {
  return isPip(kind) ? pipWindowOf(display) : fullScreenWindowOf(display);
}

// "isPipWindowPartial", "isFullScreenWindowPartial".
std::string flagKey(const std::string& kind) {
  std::string key = "is" + kind + "WindowPartial";
  key[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[2])));
  return key;
}

// "pipWindowPartialWidth", "fullScreenWindowPartialOriginX".
std::string valueKey(const std::string& kind, const std::string& field) { return kind + "WindowPartial" + field; }

float storedFloat(const Display& display, const std::string& key) {
  return static_cast<float>(prefs().doubleForKey(key + display.prefsId()));
}

void storeFloat(const Display& display, const std::string& key, float value) {
  prefs().set(key + display.prefsId(), platform::Value(value));
}

// The display whose stream the keys act on: the one under the pointer, else a
// virtual display, else one that is not the main display, else any, each with
// the stream window (and, when asked, with cropping on).
std::shared_ptr<Display> cropDisplay(const std::string& kind, bool needsCropping) {
  const std::string flag = flagKey(kind);
  auto qualifies = [&](const Display& d) {
    return streamWindow(d, kind) && (!needsCropping || prefs().boolForKey(flag + d.prefsId()));
  };
  if (auto display = activeDisplay(UseMainScreen::no); display && qualifies(*display)) return display;
  const auto displays = allDisplays();
  for (auto condition : {+[](const Display& d) { return d.isDummy; }, +[](const Display& d) { return !d.isMainDisplay(); },
                         +[](const Display&) { return true; }})
    for (const auto& d : displays)
      if (condition(*d) && qualifies(*d)) return d;
  return nullptr;
}

// Keeps origin + size within 1 for one axis.
void fit(const Display& display, const std::string& kind, const std::string& originField, const std::string& sizeField) {
  const float origin = storedFloat(display, valueKey(kind, originField));
  const float size = storedFloat(display, valueKey(kind, sizeField));
  if (size + origin > 1.0f) storeFloat(display, valueKey(kind, originField), std::max(0.0f, std::min(1.0f, 1.0f - size)));
}

}  // namespace

void Keyboard::changeStreamPartial(const std::string& kind, const std::string& field, double direction) {
  log("partialSetting keyboard event registered");
  auto display = cropDisplay(kind, true);
  if (!display) return;
  const std::string key = valueKey(kind, field);
  float value = storedFloat(*display, key);
  const bool horizontal = field == "Width" || field == "OriginX";
  const std::uint32_t size = horizontal ? display->currentMode.width : display->currentMode.height;
  // A display that reports no size has no point to step by.
  if (size == 0) {
    log("The display " + display->prefsId() + " reports a size of 0, its crop is not changed");
    return;
  }
  value += static_cast<float>(keyRepeatCount) / static_cast<float>(size) * static_cast<float>(direction);
  const float lower = field == "Width" || field == "Height" ? 0.01f : 0.0f;
  value = std::max(std::min(value, 1.0f), lower);
  storeFloat(*display, key, value);
  fit(*display, kind, "OriginX", "Width");
  fit(*display, kind, "OriginY", "Height");
  if (!isPip(kind)) return streamWindows(*display).updateFullScreenStream();
  streamWindows(*display).restartPipStream();
  const float rotation = std::fabs(display->prefsFloat(PrefKey::pipRotateBy));
  const bool turned = rotation == 90 || rotation == 270;
  streamWindows(*display).applyPipWindowSettings({.restoreFrame = false,
                                   .keepWidth = field == (turned ? "Width" : "Height"),
                                   .keepHeight = field == (turned ? "Height" : "Width"),
                                   .noAnimation = true});
}

void Keyboard::togglePartial(const std::string& kind) {
  log("partialToggle keyboard event registered");
  auto display = cropDisplay(kind, false);
  if (!display) return;
  prefsToggle(flagKey(kind) + display->prefsId());
  if (isPip(kind)) {
    streamWindows(*display).restartPipStream();
    streamWindows(*display).applyPipWindowSettings({});
  } else {
    streamWindows(*display).updateFullScreenStream();
  }
  if (app) app->updateMenu();
}

}  // namespace orvane
