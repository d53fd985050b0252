// The media-key side of the keyboard: which keys the tap takes, and what a
// brightness, volume or mute key does once the tap hands it over.
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/prefs.h"
#include "controls/controller.h"
#include "display/display.h"
#include "keyboard/global_preferences.h"
#include "keyboard/keyboard.h"
#include "platform/system/workspace.h"

namespace orvane {
namespace {

// The video media-key mode value at which the brightness keys are taken.
constexpr std::int64_t kMediaKeysTakenByApp = 0;
constexpr char kSoundPane[] = "/System/Library/PreferencePanes/Sound.prefPane";
constexpr char kDisplaysPane[] = "/System/Library/PreferencePanes/Displays.prefPane";

struct Modifiers {
  bool shift = false;
  bool control = false;
  bool option = false;
  bool command = false;
};

// Missing flags count as no modifiers held.
Modifiers readModifiers(std::optional<std::uint64_t> flags) {
  if (!flags) return {};
  namespace F = platform::ModifierFlag;
  return {(*flags & F::shift) != 0, (*flags & F::control) != 0, (*flags & F::option) != 0, (*flags & F::command) != 0};
}

// A brightness key aims at the built-in display with Control held (without
// Command), at every external display with Control and Command.
BuiltInOnly builtInOnlyFor(const Modifiers& mods) {
  return mods.control && !mods.command ? BuiltInOnly::yes : BuiltInOnly::no;
}
AllDisplays allDisplaysFor(const Modifiers& mods) {
  return mods.control && mods.command ? AllDisplays::yes : AllDisplays::no;
}

bool isBrightnessKey(MediaKey key) { return key == MediaKey::brightnessUp || key == MediaKey::brightnessDown; }
bool isAudioKey(MediaKey key) {
  return key == MediaKey::volumeUp || key == MediaKey::volumeDown || key == MediaKey::mute;
}

}  // namespace

// Brightness keys honour the modifiers and audio keys ignore them; any other key has no target.
std::optional<KeyboardTarget> Keyboard::mediaKeyTarget(MediaKey key, std::optional<std::uint64_t> modifiers) const {
  const Modifiers mods = readModifiers(modifiers);
  if (isBrightnessKey(key)) return videoTarget(builtInOnlyFor(mods), allDisplaysFor(mods));
  if (isAudioKey(key)) return audioTarget();
  return std::nullopt;
}

std::vector<std::shared_ptr<Display>> Keyboard::mediaKeyTargetDisplays(MediaKey key,
                                                                       std::optional<std::uint64_t> modifiers,
                                                                       DisabledDisplays disabled) const {
  const Modifiers mods = readModifiers(modifiers);
  if (isBrightnessKey(key)) return targetDisplays(builtInOnlyFor(mods), allDisplaysFor(mods), disabled);
  if (isAudioKey(key)) return audioTargetDisplays(disabled);
  return {};
}

// Brightness keys are taken only in mode 0 of the video setting. Volume keys are taken whenever
// audioKeysNeeded agrees, and mute is left out when its preference is set. The order is
// brightness, then mute, then volume.
std::vector<MediaKey> Keyboard::mediaKeysToWatch() const {
  std::vector<MediaKey> keys;
  if (prefs().integerForKey(prefsKey(PrefKey::videoMediaKeyAssumeControlMode)) == kMediaKeysTakenByApp) {
    keys.push_back(MediaKey::brightnessUp);
    keys.push_back(MediaKey::brightnessDown);
  }
  if (audioKeysNeeded()) {
    if (!appPrefsBool(PrefKey::audioMediaDoNotUseMute)) keys.push_back(MediaKey::mute);
    keys.push_back(MediaKey::volumeUp);
    keys.push_back(MediaKey::volumeDown);
  }
  return keys;
}

void Keyboard::setupMediaKeys() {
  auto keys = mediaKeysToWatch();
  // The running tap is stopped before any early return, so an empty key list leaves no tap
  // running. The alternative-keys flag is refreshed even in that case.
  if (presslane) presslane->stop();
  alternativeKeysEnabled = !appPrefsBool(PrefKey::disableMediaKeyAlternativeKeys);
  if (keys.empty()) return;
  // The new tap listens for both key-down and key-up, which the release branch of handleMediaKey
  // depends on.
  presslane = Presslane::create(std::weak_ptr<PresslaneDelegate>(shared_from_this()), KeyPressMode::keyDownAndUp,
                                std::move(keys), true);
  presslane->start();
}

void Keyboard::handleMediaKey(MediaKey key, std::optional<KeyEvent> event, std::optional<std::uint64_t> modifierFlags) {
  const Modifiers mods = readModifiers(modifierFlags);
  // Only a key-up reaches this branch, and an absent event counts as a press. The deferred volume
  // sound plays once, with Shift passed to that call, and the flag is cleared so a second release
  // plays nothing.
  if (event && !event->keyPressed) {
    if (shouldPlayVolumeChangedSound) playVolumeFeedbackSound(mods.shift);
    shouldPlayVolumeChangedSound = false;
    return;
  }
  // Option alone opens a settings pane instead of stepping, so this check must come before any
  // control change.
  if (openSystemPreferencePane(key, event, modifierFlags)) return;
  const bool fineModifier = mods.shift && mods.option;
  switch (key) {
    case MediaKey::brightnessUp:
    case MediaKey::brightnessDown: {
      // Fine steps apply when Shift+Option differs from the fine-by-default preference. With the
      // preference on, Shift+Option gives normal steps.
      const bool fine = fineModifier != appPrefsBool(PrefKey::videoMediaKeyFineControlByDefault);
      changeBrightness(key == MediaKey::brightnessUp ? StepDirection::up : StepDirection::down,
                       fine ? StepSize::fine : StepSize::normal,
                       builtInOnlyFor(mods), allDisplaysFor(mods));
      return;
    }
    case MediaKey::volumeUp:
    case MediaKey::volumeDown: {
      const bool fine = fineModifier != appPrefsBool(PrefKey::audioMediaKeyFineControlByDefault);
      // changeVolume's result decides whether the sound plays at key-up.
      shouldPlayVolumeChangedSound =
          changeVolume(key == MediaKey::volumeUp ? StepDirection::up : StepDirection::down,
                       fine ? StepSize::fine : StepSize::normal, FeedbackSound::atRelease);
      return;
    }
    case MediaKey::mute:
      // Auto-repeat is ignored, so holding mute toggles it only once.
      if (event && event->keyRepeat) return;
      toggleMute();
      return;
    default:
      return;
  }
}

bool Keyboard::openSystemPreferencePane(MediaKey key, std::optional<KeyEvent> event,
                                        std::optional<std::uint64_t> modifierFlags) {
  // Option must be the only one of the four modifiers held, and repeats never reopen a pane.
  if (!modifierFlags) return false;
  const Modifiers mods = readModifiers(modifierFlags);
  if (!(mods.option && !mods.shift && !mods.control && !mods.command)) return false;
  if (event && event->keyRepeat) return false;
  switch (key) {
    case MediaKey::volumeUp:
    case MediaKey::volumeDown:
    case MediaKey::mute:
      platform::openFile(kSoundPane);
      return true;
    case MediaKey::brightnessUp:
    case MediaKey::brightnessDown:
      platform::openFile(kDisplaysPane);
      return true;
    default:
      return false;
  }
}

// Each target display with a mute controller is toggled on its own, so displays in different
// states each flip. The feedback sound plays once for each display whose value afterwards is not a
// true bool.
void Keyboard::toggleMute() {
  if (dropsCommandNow()) return;
  for (const auto& display : audioTargetDisplays()) {
    auto it = display->controller.find(Control::mute);
    if (it == display->controller.end() || !it->second) continue;
    auto controller = it->second;
    controller->toggle(Control::mute);
    const auto value = controller->getValue(Control::mute);
    const bool muted = value && std::holds_alternative<bool>(*value) && std::get<bool>(*value);
    if (!muted) playVolumeFeedbackSound(false);
  }
}

}  // namespace orvane
