/*
 * Works out which displays a keyboard brightness or volume command acts on. videoTarget and
 * audioTarget turn the stored target settings and the key's modifiers into a KeyboardTarget.
 * targetDisplays and audioTargetDisplays turn that target into a list of displays, and can drop
 * displays whose keyboard-control preference is set. The pointer and main-screen targets extend
 * the active display with its mirror followers and its full-screen stream target. The three free
 * functions filter a given list by one display's stream or mirror relationships.
 */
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
// This value is only compared with the audio target setting; any other value there makes audio
// keys follow the video target.
constexpr std::int64_t kAudioTargetByDeviceName = 3;

// A true preference takes the display out only when the caller asks for disabled displays to be
// left out.
bool keyboardControlDisabled(const Display& display) { return display.prefsBool(PrefKey::disableKeyboardControl); }

// The list arrives by value, so callers move theirs in; std::erase_if keeps the remaining displays
// in their order.
DisplayList withoutDisabled(DisplayList displays) {
  std::erase_if(displays, [](const auto& d) { return keyboardControlDisabled(*d); });
  return displays;
}

// The display answers to the audio output device's name (its override, or its raw name).
bool matchesAudioDevice(const Display& display) {
  auto name = display.prefsString(PrefKey::audioDeviceNameOverride);
  // An empty override counts as none, so the raw name is used. Both names go through
  // bareDeviceName before the comparison.
  const std::string effective = name && !name->empty() ? *name : display.rawName;
  return bareDeviceName(effective) == bareDeviceName(Audio::deviceName);
}

}  // namespace

// The setting wins over the modifiers: with it set to all displays, Control or Control+Command
// change nothing. builtInOnly is checked before all, so if both were yes the built-in display
// would be chosen. Example: setting 1 with no modifiers gives mainScreen, and any setting other
// than 1 or 9 gives underPointer.
KeyboardTarget Keyboard::videoTarget(BuiltInOnly builtInOnly, AllDisplays all) const {
  const auto setting = prefs().integerForKey(prefsKey(PrefKey::videoKeyboardControlTarget));
  if (setting == kTargetAllDisplays) return KeyboardTarget::all;
  if (builtInOnly == BuiltInOnly::yes) return KeyboardTarget::builtIn;
  if (all == AllDisplays::yes) return KeyboardTarget::allButBuiltIn;
  return setting == kTargetMainScreen ? KeyboardTarget::mainScreen : KeyboardTarget::underPointer;
}

// Unless the audio setting selects matching by device name, audio keys follow the video target
// with no modifiers, so the all-displays video setting applies to volume too.
KeyboardTarget Keyboard::audioTarget() const {
  if (prefs().integerForKey(prefsKey(PrefKey::audioKeyboardControlTarget)) != kAudioTargetByDeviceName)
    return videoTarget(BuiltInOnly::no, AllDisplays::no);
  return KeyboardTarget::audioDeviceName;
}

namespace {

// The active display (under the pointer, or the main screen's), the displays
// that mirror it when it is a mirror set's source, and the display its
// full-screen stream fills.
DisplayList activeDisplayAndFollowers(UseMainScreen useMainScreen) {
  auto active = activeDisplay(useMainScreen);
  // With no active display the result is empty, and so is targetDisplays' list.
  if (!active) return {};
  DisplayList list{active};
  const auto id = active->identifier;
  // Only a mirror set's source, a display that mirrors nothing, gains followers. When the active
  // display is itself a mirror, it is listed alone, plus any stream target.
  const bool inMirrorSet = platform::displayIsInHardwareMirrorSet(id) || platform::displayIsInMirrorSet(id);
  if (inMirrorSet && platform::displayMirrorsDisplay(id) == platform::kNoDisplay)
    for (auto& d : allDisplays())
      if (d->identifier != id && platform::displayMirrorsDisplay(d->identifier) == id) list.push_back(d);
  // A target of 0 means no full-screen stream. The target is added only when it is found and not
  // listed yet, so a display that streams to one of its own mirrors appears once.
  if (fullScreenTargetOf(*active) != 0)
    if (auto target = displayWithID(fullScreenTargetOf(*active)))
      if (std::none_of(list.begin(), list.end(), [&](const auto& d) { return *d == *target; })) list.push_back(target);
  return list;
}

}  // namespace

// Order follows allDisplays for the all and allButBuiltIn targets, and starts with the active
// display for the pointer and main-screen targets.
DisplayList Keyboard::targetDisplays(BuiltInOnly builtInOnly, AllDisplays all, DisabledDisplays disabled) const {
  DisplayList list;
  switch (videoTarget(builtInOnly, all)) {
    case KeyboardTarget::all:
      list = allDisplays();
      break;
    case KeyboardTarget::builtIn:
      // With no built-in display the list stays empty.
      if (auto builtIn = builtInDisplay()) list.push_back(builtIn);
      break;
    case KeyboardTarget::allButBuiltIn:
      for (auto& d : allDisplays())
        if (!d->isBuiltIn && !d->isDummy) list.push_back(d);
      break;
    case KeyboardTarget::mainScreen:
      list = activeDisplayAndFollowers(UseMainScreen::yes);
      break;
    case KeyboardTarget::underPointer:
    // videoTarget never returns audioDeviceName; it shares the pointer branch so the switch covers
    // every value.
    case KeyboardTarget::audioDeviceName:
      list = activeDisplayAndFollowers(UseMainScreen::no);
      break;
  }
  // Filtering comes after the list is built, so a disabled active display still leaves its mirror
  // followers and stream target in the result.
  return disabled == DisabledDisplays::leftOut ? withoutDisabled(std::move(list)) : list;
}

DisplayList Keyboard::audioTargetDisplays(DisabledDisplays disabled) const {
  // Any target other than device name takes the same path as a brightness key without modifiers.
  if (audioTarget() != KeyboardTarget::audioDeviceName) return targetDisplays(BuiltInOnly::no, AllDisplays::no, disabled);
  DisplayList out;
  // Every display whose name matches the output device is returned, so several displays sharing
  // that name all get the command.
  for (auto& d : allDisplays())
    if (matchesAudioDevice(*d)) out.push_back(d);
  return disabled == DisabledDisplays::leftOut ? withoutDisabled(std::move(out)) : out;
}

// The media-key mode decides whether volume and mute keys are taken. Mode 3 needs a display
// matching the audio device by name. Mode 2 needs any display with a volume controller. Mode 0
// needs the same, and only when the system has no virtual main volume. Any other value takes none.
bool Keyboard::audioKeysNeeded() const {
  // Kept as a lambda so allDisplays is only queried in the modes that need it.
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

// Each of these filters keeps the input order and can return several displays; an empty input
// gives an empty result.
DisplayList displaysStreamingTo(const DisplayList& displays, const Display& display) {
  DisplayList out;
  for (auto& d : displays)
    if (fullScreenTargetOf(*d) == display.identifier) out.push_back(d);
  return out;
}

// Each display's identifier is compared with the single stream target of display.
DisplayList streamTargetsOf(const DisplayList& displays, const Display& display) {
  DisplayList out;
  for (auto& d : displays)
    if (d->identifier == fullScreenTargetOf(display)) out.push_back(d);
  return out;
}

// Each display is looked up in the target id list by linear search. The result follows the order
// of displays, not the order of the id list.
DisplayList mirrorTargetsOf(const DisplayList& displays, const Display& display) {
  DisplayList out;
  const auto& targets = display.mirroring.mirrorTargetDisplayIdList;
  for (auto& d : displays)
    if (std::find(targets.begin(), targets.end(), d->identifier) != targets.end()) out.push_back(d);
  return out;
}

}  // namespace orvane
