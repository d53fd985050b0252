/*
 * Maps each ShortcutName to the command it runs and the displays it aims at, registers every name
 * with the global shortcut library, and runs the repeat loop for held keys. A key-down handler
 * either starts keyDown, for repeatable names, or calls perform directly. perform records the name
 * in performing_ so dropsCommandNow can count a dropped press; performCommand then checks the step
 * table first and otherwise switches on the one-shot names. keyDown, repeatCommand and keyUp share
 * currentCommand, isHold, currentEventId and keyRepeatCount, and a scheduled repeat runs only
 * while these still match its press.
 */
#include "keyboard/keyboard.h"

#include <algorithm>
#include <utility>

#include "base/app_state.h"
#include "base/prefs.h"
#include "display/display_lookup.h"
#include "keyboard/global_preferences.h"
#include "platform/core/dispatch.h"
#include "platform/input/shortcuts.h"

namespace orvane {
namespace {

using S = ShortcutName;

}  // namespace

// What a stepping name changes (named outside the anonymous namespace: the
// command that holds it is declared in keyboard.h).
enum class StepTarget {
  brightness, contrast, gamma, temperature, blueLight, volume, resolution, streamPartial, pipPartial
};

// A stepping name's command: what it changes, which way, by how much, and
// (for a stream crop) which field of the crop.
struct StepCommand {
  ShortcutName name;
  StepTarget target;
  StepDirection direction;
  StepSize size = StepSize::normal;
  // Empty for every entry except the stream and PIP crop steps, which pass it to
  // changeStreamPartial.
  const char* field = "";
};

namespace {

constexpr StepDirection kUp = StepDirection::up;
constexpr StepDirection kDown = StepDirection::down;
constexpr StepSize kFine = StepSize::fine;
constexpr StepSize kNormal = StepSize::normal;

// Every stepping name with its command.
constexpr StepCommand kStepCommands[] = {
    {S::brightnessUp, StepTarget::brightness, kUp},
    {S::brightnessDown, StepTarget::brightness, kDown},
    {S::brightnessFineUp, StepTarget::brightness, kUp, kFine},
    {S::brightnessFineDown, StepTarget::brightness, kDown, kFine},
    {S::contrastUp, StepTarget::contrast, kUp},
    {S::contrastsDown, StepTarget::contrast, kDown},
    {S::contrastFineUp, StepTarget::contrast, kUp, kFine},
    {S::contrastFineDown, StepTarget::contrast, kDown, kFine},
    {S::gammaUp, StepTarget::gamma, kUp},
    {S::gammaDown, StepTarget::gamma, kDown},
    {S::temperatureUp, StepTarget::temperature, kUp},
    {S::temperatureDown, StepTarget::temperature, kDown},
    {S::blueLightUp, StepTarget::blueLight, kUp},
    {S::blueLightDown, StepTarget::blueLight, kDown},
    {S::volumeUp, StepTarget::volume, kUp},
    {S::volumeDown, StepTarget::volume, kDown},
    {S::volumeFineUp, StepTarget::volume, kUp, kFine},
    {S::volumeFineDown, StepTarget::volume, kDown, kFine},
    {S::resolutionUp, StepTarget::resolution, kUp},
    {S::resolutionDown, StepTarget::resolution, kDown},
    {S::streamPartialWidthUp, StepTarget::streamPartial, kUp, kNormal, "Width"},
    {S::streamPartialWidthDown, StepTarget::streamPartial, kDown, kNormal, "Width"},
    {S::streamPartialHeightUp, StepTarget::streamPartial, kUp, kNormal, "Height"},
    {S::streamPartialHeightDown, StepTarget::streamPartial, kDown, kNormal, "Height"},
    {S::streamPartialOriginXUp, StepTarget::streamPartial, kUp, kNormal, "OriginX"},
    {S::streamPartialOriginXDown, StepTarget::streamPartial, kDown, kNormal, "OriginX"},
    {S::streamPartialOriginYUp, StepTarget::streamPartial, kUp, kNormal, "OriginY"},
    {S::streamPartialOriginYDown, StepTarget::streamPartial, kDown, kNormal, "OriginY"},
    {S::pipPartialWidthUp, StepTarget::pipPartial, kUp, kNormal, "Width"},
    {S::pipPartialWidthDown, StepTarget::pipPartial, kDown, kNormal, "Width"},
    {S::pipPartialHeightUp, StepTarget::pipPartial, kUp, kNormal, "Height"},
    {S::pipPartialHeightDown, StepTarget::pipPartial, kDown, kNormal, "Height"},
    {S::pipPartialOriginXUp, StepTarget::pipPartial, kUp, kNormal, "OriginX"},
    {S::pipPartialOriginXDown, StepTarget::pipPartial, kDown, kNormal, "OriginX"},
    {S::pipPartialOriginYUp, StepTarget::pipPartial, kUp, kNormal, "OriginY"},
    {S::pipPartialOriginYDown, StepTarget::pipPartial, kDown, kNormal, "OriginY"},
};

// A linear scan of the 36 entries; nullptr means the name is not a stepping name.
const StepCommand* stepCommand(ShortcutName name) {
  for (const auto& step : kStepCommands)
    if (step.name == name) return &step;
  return nullptr;
}

// Which of the keyboard's display lists a name's command acts on: the video
// target's, the audio target's, the display under the pointer alone, an
// input shortcut's, or none.
enum class Aim { none, video, audio, pointer, input };

// The n (1 ... 5) of the input shortcut ddcInput<n>; none for another name.
std::optional<int> inputNumber(ShortcutName name) {
  if (name < S::ddcInput1 || name > S::ddcInput5) return std::nullopt;
  // Relies on ddcInput1 to ddcInput5 being consecutive in ShortcutName: ddcInput3 gives 3 - 1 + 1
  // = 3.
  return static_cast<int>(name) - static_cast<int>(S::ddcInput1) + 1;
}

Aim aimOf(ShortcutName name) {
  // Stepping names are decided from the table. Blue light and the stream and PIP crops fall to the
  // default case and aim at no display.
  if (const StepCommand* step = stepCommand(name)) {
    switch (step->target) {
      case StepTarget::brightness:
      case StepTarget::contrast:
      case StepTarget::gamma:
      case StepTarget::temperature:
        return Aim::video;
      case StepTarget::volume:
        return Aim::audio;
      case StepTarget::resolution:
        return Aim::pointer;
      default:
        return Aim::none;
    }
  }
  if (inputNumber(name)) return Aim::input;
  switch (name) {
    case S::mute:
      return Aim::audio;
    case S::resetDisplayController:
      return Aim::video;
    case S::powerOff: case S::backlightOff: case S::backlightOn: case S::setMainScreen:
    case S::rotate0: case S::rotate90: case S::rotate180: case S::rotate270: case S::toggleHDR:
    case S::resolutionDefault: case S::resolutionNative: case S::resolutionNativeHiDPI: case S::resolutionPrevious:
    case S::resolutionFavorite1: case S::resolutionFavorite2: case S::resolutionFavorite3:
    case S::resolutionFavorite4: case S::resolutionFavorite5: case S::toggleLowResolution:
      return Aim::pointer;
    default:
      return Aim::none;
  }
}

}  // namespace

Keyboard::Keyboard() = default;

bool keyboardCommandsSuspended() {
  // With no app object, commands also count as suspended.
  return !app || app->isSleep || !app->displayReconfigurationToken->isIdle();
}

bool Keyboard::dropsCommandNow() {
  if (!keyboardCommandsSuspended()) return false;
  // A press is counted only inside perform. A call from anywhere else returns true without
  // touching the counters.
  if (performing_ != ShortcutName::none) {
    ++droppedShortcuts;
    lastDroppedShortcut = performing_;
  }
  return true;
}

std::optional<KeyboardTarget> Keyboard::shortcutTarget(ShortcutName name) const {
  switch (aimOf(name)) {
    case Aim::video:
      return videoTarget(BuiltInOnly::no, AllDisplays::no);
    case Aim::audio:
      return audioTarget();
    case Aim::pointer:
      return KeyboardTarget::underPointer;
    case Aim::input:
      // An input with a stored display reports no target, because its list is that display alone.
      if (inputShortcutPrefsId(*inputNumber(name)).empty()) return videoTarget(BuiltInOnly::no, AllDisplays::no);
      break;
    case Aim::none:
      break;
  }
  return std::nullopt;
}

std::vector<std::shared_ptr<Display>> Keyboard::shortcutTargetDisplays(ShortcutName name,
                                                                       DisabledDisplays disabled) const {
  switch (aimOf(name)) {
    case Aim::video:
      return targetDisplays(BuiltInOnly::no, AllDisplays::no, disabled);
    case Aim::audio:
      return audioTargetDisplays(disabled);
    case Aim::pointer:
      // The display under the pointer on its own, or an empty list when there is none.
      if (auto display = activeDisplay(UseMainScreen::no)) return {display};
      return {};
    case Aim::input:
      return inputShortcutDisplays(*inputNumber(name), disabled);
    case Aim::none:
      break;
  }
  return {};
}

void Keyboard::registerShortcuts() {
  // Clearing every handler first means that calling this again, after a pass or a menu closing,
  // never registers a name twice.
  platform::GlobalShortcuts::removeAllHandlers();
  // The handlers capture a shared_ptr, so the library keeps the keyboard alive. shared_from_this
  // requires the Keyboard to already be owned by a shared_ptr.
  auto self = shared_from_this();
  for (ShortcutName name : registrationOrder()) {
    const std::string raw(rawValue(name));
    if (isRepeatable(name)) {
      platform::GlobalShortcuts::onKeyDown(raw, [self, name] { self->keyDown(name); });
      platform::GlobalShortcuts::onKeyUp(raw, [self] { self->keyUp(); });
    } else {
      // One-shot names run once per key-down, with no key-up handler and no repeat loop.
      platform::GlobalShortcuts::onKeyDown(raw, [self, name] { self->perform(name, StepSource::repeatLoop); });
    }
  }
}

void Keyboard::keyDown(ShortcutName name) {
  // The system delays are read on every press and clamped to their floors. Example:
  // InitialKeyRepeat 25 gives 25 × 0.014 = 0.35 s; a KeyRepeat of 1 is raised to 2, giving 0.028
  // s.
  initialKeyRepeat = std::max(prefs().doubleForKey("InitialKeyRepeat"), kInitialKeyRepeatFloor) * kKeyRepeatUnit;
  keyRepeat = std::max(prefs().doubleForKey("KeyRepeat"), kKeyRepeatFloor) * kKeyRepeatUnit;
  currentCommand = name;
  isFirstKeypress = true;
  isHold = true;
  // A new id makes every repeat scheduled for an earlier press stop at the check in repeatCommand.
  currentEventId += 1;
  keyRepeatCount = 0;
  // The first step runs at once; only the steps after it wait for a delay.
  repeatCommand(name, currentEventId);
}

void Keyboard::repeatCommand(ShortcutName name, std::int64_t eventId) {
  if (app && (app->isSleep || !app->displayReconfigurationToken->isIdle())) {
    // The press itself dropped (not a later repeat, which ends the hold).
    if (keyRepeatCount == 0 && currentEventId == eventId) {
      ++droppedShortcuts;
      lastDroppedShortcut = name;
    }
    return keyUp();
  }
  // The count goes up once per step, so steps run at counts 0 to 100. That is 101 steps in all;
  // the call that finds 101 ends the hold.
  if (keyRepeatCount > kKeyRepeatStepLimit) return keyUp();
  // A stale repeat stops silently: the key was released, another name is held, or a newer press
  // has taken over.
  if (currentCommand != name || !isHold || currentEventId != eventId) return;
  const double delay = isFirstKeypress ? initialKeyRepeat : keyRepeat;
  isFirstKeypress = false;
  auto self = shared_from_this();
  // The next repeat is queued before this step runs, so its delay starts from now and not from the
  // end of the step.
  platform::mainQueue().asyncAfter(delay, [self, name, eventId] { self->repeatCommand(name, eventId); });
  keyRepeatCount += 1;
  perform(name, StepSource::repeatLoop);
}

void Keyboard::keyUp() {
  isHold = false;
  isFirstKeypress = false;
  currentCommand = ShortcutName::none;
  keyRepeatCount = 0;
  // Plays the sound the volume steps of the hold left owed, once, and then clears it.
  if (shouldPlayVolumeChangedSound) playVolumeFeedbackSound(false);
  shouldPlayVolumeChangedSound = false;
  resolutionChangeStickCounter = 0;
}

bool Keyboard::handleLocalKeyEvent(const platform::Event& event) {
  if (!app || app->isSleep) return false;
  // While suspended the event is not consumed, so it goes on to its normal handler.
  if (!app->displayReconfigurationToken->isIdle()) return false;
  const int keyCode = event.keyCode;
  for (ShortcutName name : matcherOrder()) {
    // The recorded modifiers are not compared: the name matches whatever is held.
    auto recorded = platform::GlobalShortcuts::shortcut(std::string(rawValue(name)));
    if (!recorded || recorded->carbonKeyCode != keyCode) continue;
    // The first name in matcher order with the event's key code wins, and later names with the
    // same key are never tried.
    perform(name, StepSource::localMatcher);
    return true;
  }
  return false;
}

void Keyboard::perform(ShortcutName name, StepSource source) {
  // Restoring the outer name afterwards keeps performing_ correct for nested performs and leaves
  // it none once the outer press ends.
  const ShortcutName outer = std::exchange(performing_, name);
  performCommand(name, source);
  performing_ = outer;
}

void Keyboard::performCommand(ShortcutName name, StepSource source) {
  if (const StepCommand* step = stepCommand(name)) return performStep(*step, source);
  switch (name) {
    case S::quitApp:
      return quitApp();
    case S::mute:
      return toggleMute();
    case S::none:
      return;
    case S::resetDisplayController:
      return resetDisplayController();
    case S::ddcInput1: case S::ddcInput2: case S::ddcInput3: case S::ddcInput4: case S::ddcInput5:
      return selectDDCInput(*inputNumber(name));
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
      // Relies on the favorite names being consecutive: resolutionFavorite4 gives 4.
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
      // These three names only log their raw name followed by " keyboard event registered".
      return logDisplayConnectionShortcut(std::string(rawValue(name)) + " keyboard event registered");
    case S::stopAllStreaming:
      return stopAllStreaming();
    case S::toggleHideAllStreaming:
      return toggleHideAllStreaming();
    case S::togglePauseStreaming:
      return togglePauseStreaming();
    case S::startStopPIPWindow:
      return startStopPIPWindow();
    default:
      return;  // a stepping name: its command is in the step table
  }
}

void Keyboard::performStep(const StepCommand& step, StepSource source) {
  // Used only by the resolution and crop steps, which take a signed direction instead of
  // StepDirection.
  const double sign = step.direction == StepDirection::up ? 1.0 : -1.0;
  switch (step.target) {
    case StepTarget::brightness:
      return changeBrightness(step.direction, step.size, BuiltInOnly::no, AllDisplays::no);
    case StepTarget::contrast:
      return changeContrast(step.direction, step.size);
    case StepTarget::gamma:
      return changeGamma(step.direction);
    case StepTarget::temperature:
      return changeTemperature(step.direction);
    case StepTarget::blueLight:
      return changeBlueLight(step.direction);
    case StepTarget::volume:
      // The repeat loop owes the sound to the end of the hold; the matcher plays it at once.
      if (source == StepSource::repeatLoop)
        shouldPlayVolumeChangedSound = changeVolume(step.direction, step.size, FeedbackSound::atRelease);
      else
        (void)changeVolume(step.direction, step.size, FeedbackSound::now);
      return;
    case StepTarget::resolution:
      // Passes +1 or -1 with applyToken 0, meaning a fresh step rather than a scheduled switch.
      return changeResolution(static_cast<int>(sign));
    case StepTarget::streamPartial:
      return changeStreamPartial("fullScreen", step.field, sign);
    case StepTarget::pipPartial:
      return changeStreamPartial("pip", step.field, sign);
  }
}

}  // namespace orvane
