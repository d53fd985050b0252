// The volume keys: one step of the volume of every audio target display that
// has a volume control. A stepped mirror target's level shows on its mirror
// source too, unless the source was stepped itself; the answer says whether
// the feedback sound is due.
#include <algorithm>
#include <map>

#include "base/app_state.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/global_preferences.h"
#include "keyboard/keyboard.h"
#include "keyboard/keyboard_targets.h"
#include "keyboard/step_level.h"
#include "ui/native_osd.h"

namespace orvane {

bool Keyboard::changeVolume(StepDirection direction, StepSize size, FeedbackSound sound) {
  if (!app || app->isSleep || !app->displayReconfigurationToken->isIdle()) {
    keyUp();
    return false;
  }
  DisplayList stepped;
  for (auto& d : audioTargetDisplays())
    if (auto it = d->controller.find(Control::volume); it != d->controller.end() && it->second) stepped.push_back(d);

  bool result = false;
  std::map<std::uint32_t, float> echo;
  for (const auto& d : stepped) {
    auto controller = d->controller.at(Control::volume);
    const bool silent = d->prefsBool(PrefKey::disableVolumeOSD);
    controller->stepValue(Control::volume, direction, size,
                          silent ? Controller::StepFeedback::silent : Controller::StepFeedback::shown);
    // At the end of the range the volume stays, yet the sound still confirms the key.
    result = true;
    if (!d->mirroring.isMirrorTarget) continue;
    const auto source = d->mirroring.mirrorSourceDisplayId;
    if (std::any_of(stepped.begin(), stepped.end(), [&](const auto& s) { return s->identifier == source; })) continue;
    const float level = levelOf(*controller, Control::volume).value_or(0.0f);
    auto [entry, fresh] = echo.try_emplace(source, level);
    if (!fresh) entry->second = std::max(entry->second, level);
  }
  for (const auto& [identifier, level] : echo) {
    // A source the app does not know still gets the bezel.
    if (auto source = displayWithID(identifier); source && source->prefsBool(PrefKey::disableVolumeOSD)) continue;
    NativeOSD::show({.displayID = identifier, .control = Control::volume, .value = chicletsOf(level)});
  }
  if (sound == FeedbackSound::now && result) playVolumeFeedbackSound(false);
  return result;
}

}  // namespace orvane
