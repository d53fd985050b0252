#include "keyboard/keyboard_targets.h"

#include <algorithm>

#include "base/audio.h"
#include "base/prefs.h"
#include "base/system_queries.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "keyboard/keyboard.h"
#include "platform/graphics/displays.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// What the settings call the keyboard's targets.
constexpr std::int64_t kTargetMainScreen = 1;
constexpr std::int64_t kTargetAllDisplays = 9;
constexpr std::int64_t kAudioTargetByDeviceName = 3;

bool keyboardControlDisabled(const Display& display) { return display.prefsBool(PrefKey::disableKeyboardControl); }

DisplayList withoutDisabled(DisplayList displays) {
  std::erase_if(displays, [](const auto& d) { return keyboardControlDisabled(*d); });
  return displays;
}

// The display answers to the audio output device's name (its override, or its raw name).
bool matchesAudioDevice(const Display& display) {
  auto name = display.prefsString(PrefKey::audioDeviceNameOverride);
  const std::string effective = name && !name->empty() ? *name : display.rawName;
  return bareDeviceName(effective) == bareDeviceName(Audio::deviceName);
}

}  // namespace

DisplayList Keyboard::targetDisplays(BuiltInOnly builtInOnly, AllDisplays all) const {
  const auto setting = prefs().integerForKey(prefsKey(PrefKey::videoKeyboardControlTarget));
  if (setting == kTargetAllDisplays) return withoutDisabled(allDisplays());
  if (builtInOnly == BuiltInOnly::yes) {
    auto builtIn = builtInDisplay();
    if (!builtIn || keyboardControlDisabled(*builtIn)) return {};
    return {builtIn};
  }
  if (all == AllDisplays::yes) {
    DisplayList out;
    for (auto& d : allDisplays())
      if (!d->isBuiltIn && !d->isDummy && !keyboardControlDisabled(*d)) out.push_back(d);
    return out;
  }
  auto active = activeDisplay(setting == kTargetMainScreen ? UseMainScreen::yes : UseMainScreen::no);
  if (!active) return {};
  DisplayList list{active};
  const auto id = active->identifier;
  const bool inMirrorSet = platform::displayIsInHardwareMirrorSet(id) || platform::displayIsInMirrorSet(id);
  if (inMirrorSet && platform::displayMirrorsDisplay(id) == platform::kNoDisplay)
    for (auto& d : allDisplays())
      if (d->identifier != id && platform::displayMirrorsDisplay(d->identifier) == id) list.push_back(d);
  if (fullScreenTargetOf(*active) != 0)
    if (auto target = displayWithID(fullScreenTargetOf(*active)))
      if (std::none_of(list.begin(), list.end(), [&](const auto& d) { return *d == *target; })) list.push_back(target);
  return withoutDisabled(std::move(list));
}

DisplayList Keyboard::audioTargetDisplays() const {
  if (prefs().integerForKey(prefsKey(PrefKey::audioKeyboardControlTarget)) != kAudioTargetByDeviceName)
    return targetDisplays(BuiltInOnly::no, AllDisplays::no);
  DisplayList out;
  for (auto& d : allDisplays())
    if (matchesAudioDevice(*d) && !keyboardControlDisabled(*d)) out.push_back(d);
  return out;
}

bool Keyboard::audioKeysNeeded() const {
  auto anyVolumeController = [] {
    auto displays = allDisplays();
    return std::any_of(displays.begin(), displays.end(),
                       [](const auto& d) { return d->controller.count(Control::volume) > 0; });
  };
  switch (prefs().integerForKey(prefsKey(PrefKey::audioMediaKeyAssumeControlMode))) {
    case 3: {
      auto displays = allDisplays();
      return std::any_of(displays.begin(), displays.end(), [](const auto& d) { return matchesAudioDevice(*d); });
    }
    case 2:
      return anyVolumeController();
    case 0:
      return !Audio::hasVirtualMainVolume && anyVolumeController();
    default:
      return false;
  }
}

DisplayList displaysStreamingTo(const DisplayList& displays, const Display& display) {
  DisplayList out;
  for (auto& d : displays)
    if (fullScreenTargetOf(*d) == display.identifier) out.push_back(d);
  return out;
}

DisplayList streamTargetsOf(const DisplayList& displays, const Display& display) {
  DisplayList out;
  for (auto& d : displays)
    if (d->identifier == fullScreenTargetOf(display)) out.push_back(d);
  return out;
}

DisplayList mirrorTargetsOf(const DisplayList& displays, const Display& display) {
  DisplayList out;
  const auto& targets = display.mirroring.mirrorTargetDisplayIdList;
  for (auto& d : displays)
    if (std::find(targets.begin(), targets.end(), d->identifier) != targets.end()) out.push_back(d);
  return out;
}

}  // namespace orvane
