#include "keyboard/keyboard.h"

#include <algorithm>

#include "app/app_delegate.h"
#include "app/global_preferences.h"
#include "base/prefs.h"
#include "platform/core/dispatch.h"
#include "platform/input/shortcuts.h"

namespace orvane {
namespace {

using S = ShortcutName;

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "streamPartialWidthUp" -> "Width".
std::string partialField(std::string_view raw, std::string_view prefix) {
  auto rest = raw.substr(prefix.size());
  rest = rest.substr(0, rest.size() - (endsWith(rest, "Down") ? 4 : 2));
  return std::string(rest);
}

}  // namespace

Keyboard::Keyboard() = default;

bool keyboardCommandsSuspended() {
  return !app || app->isSleep || !app->displayReconfigurationToken->isIdle();
}

void Keyboard::registerShortcuts() {
  platform::GlobalShortcuts::removeAllHandlers();
  auto self = shared_from_this();
  for (ShortcutName name : registrationOrder()) {
    const std::string raw(rawValue(name));
    if (isRepeatable(name)) {
      platform::GlobalShortcuts::onKeyDown(raw, [self, name] { self->keyDown(name); });
      platform::GlobalShortcuts::onKeyUp(raw, [self] { self->keyUp(); });
    } else {
      platform::GlobalShortcuts::onKeyDown(raw, [self, name] { self->perform(name, StepSource::repeatLoop); });
    }
  }
}

void Keyboard::keyDown(ShortcutName name) {
  initialKeyRepeat = std::max(prefs().doubleForKey("InitialKeyRepeat"), kInitialKeyRepeatFloor) * kKeyRepeatUnit;
  keyRepeat = std::max(prefs().doubleForKey("KeyRepeat"), kKeyRepeatFloor) * kKeyRepeatUnit;
  currentCommand = name;
  isFirstKeypress = true;
  isHold = true;
  currentEventId += 1;
  keyRepeatCount = 0;
  repeatCommand(name, currentEventId);
}

void Keyboard::repeatCommand(ShortcutName name, std::int64_t eventId) {
  if (app && app->isSleep) return keyUp();
  if (app && !app->displayReconfigurationToken->isIdle()) return keyUp();
  if (keyRepeatCount > kKeyRepeatStepLimit) return keyUp();
  if (currentCommand != name || !isHold || currentEventId != eventId) return;
  const double delay = isFirstKeypress ? initialKeyRepeat : keyRepeat;
  isFirstKeypress = false;
  auto self = shared_from_this();
  platform::mainQueue().asyncAfter(delay, [self, name, eventId] { self->repeatCommand(name, eventId); });
  keyRepeatCount += 1;
  perform(name, StepSource::repeatLoop);
}

void Keyboard::keyUp() {
  isHold = false;
  isFirstKeypress = false;
  currentCommand = ShortcutName::none;
  keyRepeatCount = 0;
  if (shouldPlayVolumeChangedSound) playVolumeFeedbackSound(false);
  shouldPlayVolumeChangedSound = false;
  resolutionChangeStickCounter = 0;
}

bool Keyboard::handleLocalKeyEvent(const platform::Event& event) {
  if (!app || app->isSleep) return false;
  if (!app->displayReconfigurationToken->isIdle()) return false;
  const int keyCode = event.keyCode;
  for (ShortcutName name : matcherOrder()) {
    // The recorded modifiers are not compared: the name matches whatever is held.
    auto recorded = platform::GlobalShortcuts::shortcut(std::string(rawValue(name)));
    if (!recorded || recorded->carbonKeyCode != keyCode) continue;
    perform(name, StepSource::localMatcher);
    return true;
  }
  return false;
}

void Keyboard::perform(ShortcutName name, StepSource source) {
  const std::string_view raw = rawValue(name);
  const bool up = endsWith(raw, "Up");
  const StepDirection direction = up ? StepDirection::up : StepDirection::down;
  const StepSize size = raw.find("Fine") != std::string_view::npos ? StepSize::fine : StepSize::normal;
  switch (name) {
    case S::brightnessUp: case S::brightnessDown: case S::brightnessFineUp: case S::brightnessFineDown:
      return changeBrightness(direction, size, BuiltInOnly::no, AllDisplays::no);
    case S::contrastUp: case S::contrastsDown: case S::contrastFineUp: case S::contrastFineDown:
      return changeContrast(direction, size);
    case S::gammaUp: case S::gammaDown:
      return changeGamma(direction);
    case S::temperatureUp: case S::temperatureDown:
      return changeTemperature(direction);
    case S::blueLightUp: case S::blueLightDown:
      return changeBlueLight(direction);
    case S::volumeUp: case S::volumeDown: case S::volumeFineUp: case S::volumeFineDown:
      // The repeat loop owes the sound to the end of the hold; the matcher plays it at once.
      if (source == StepSource::repeatLoop)
        shouldPlayVolumeChangedSound = changeVolume(direction, size, FeedbackSound::atRelease);
      else
        (void)changeVolume(direction, size, FeedbackSound::now);
      return;
    case S::resolutionUp: case S::resolutionDown:
      return changeResolution(up ? 1 : -1);
    case S::streamPartialWidthUp: case S::streamPartialWidthDown: case S::streamPartialHeightUp:
    case S::streamPartialHeightDown: case S::streamPartialOriginXUp: case S::streamPartialOriginXDown:
    case S::streamPartialOriginYUp: case S::streamPartialOriginYDown:
      return changeStreamPartial("fullScreen", partialField(raw, "streamPartial"), up ? 1.0 : -1.0);
    case S::pipPartialWidthUp: case S::pipPartialWidthDown: case S::pipPartialHeightUp:
    case S::pipPartialHeightDown: case S::pipPartialOriginXUp: case S::pipPartialOriginXDown:
    case S::pipPartialOriginYUp: case S::pipPartialOriginYDown:
      return changeStreamPartial("pip", partialField(raw, "pipPartial"), up ? 1.0 : -1.0);
    case S::quitApp:
      return quitApp();
    case S::mute:
      return toggleMute();
    case S::none:
      return;
    case S::resetDisplayController:
      return resetDisplayController();
    case S::ddcInput1: case S::ddcInput2: case S::ddcInput3: case S::ddcInput4: case S::ddcInput5:
      return selectDDCInput(static_cast<int>(name) - static_cast<int>(S::ddcInput1) + 1);
    case S::powerOff:
      return powerOff();
    case S::backlightOn: case S::backlightOff:
      return setBacklight(name == S::backlightOn);
    case S::setMainScreen:
      return setMainScreen();
    case S::swapIdenticalDisplays:
      return swapIdenticalDisplays();
    case S::rotate0: return rotate(0);
    case S::rotate90: return rotate(90);
    case S::rotate180: return rotate(180);
    case S::rotate270: return rotate(270);
    case S::toggleHDR:
      return toggleHDR();
    case S::resolutionDefault:
      return resolutionDefault();
    case S::resolutionNative:
      return resolutionNative();
    case S::resolutionNativeHiDPI:
      return resolutionNativeHiDPI();
    case S::resolutionPrevious:
      return resolutionPrevious();
    case S::resolutionFavorite1: case S::resolutionFavorite2: case S::resolutionFavorite3:
    case S::resolutionFavorite4: case S::resolutionFavorite5:
      return resolutionFavorite(static_cast<int>(name) - static_cast<int>(S::resolutionFavorite1) + 1);
    case S::toggleLowResolution:
      return toggleLowResolution();
    case S::streamPartialToggle:
      return togglePartial("fullScreen");
    case S::pipPartialToggle:
      return togglePartial("pip");
    case S::toggleBlueLight:
      return toggleBlueLight();
    case S::toggleTrueTone:
      return toggleTrueTone();
    case S::disconnectDummyWithMouse:
      return disconnectDummyWithMouse();
    case S::reconnectDummyWithMouse:
      return reconnectDummyWithMouse();
    case S::disconnectAllDummies:
      return disconnectAllDummies();
    case S::connectAllDummies:
      return connectAllDummies();
    case S::reconnectConnectedDummies:
      return reconnectConnectedDummies();
    case S::disconnectDisplayWithMouse: case S::connectAllDisplays: case S::disconnectAllDisplaysButMain:
      return logDisplayConnectionShortcut(std::string(raw) + " keyboard event registered");
    case S::stopAllStreaming:
      return stopAllStreaming();
    case S::toggleHideAllStreaming:
      return toggleHideAllStreaming();
    case S::togglePauseStreaming:
      return togglePauseStreaming();
    case S::startStopPIPWindow:
      return startStopPIPWindow();
  }
}

}  // namespace orvane
