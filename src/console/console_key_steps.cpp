/*
 * Builds the words a key command's answer uses for what the key aims at and for displays left out
 * by their setting, and reads a KeyStep's snapshot of everything a key may change. A caller aims a
 * step with aimStep, calls read before the key goes down, then readAgain after it has run its
 * course. unheardSteps compares the two snapshots and uses only the bezels shown between them to
 * decide which displays the key stepped.
 */
#include "console/console_key_steps.h"

#include <algorithm>

#include "app/app_delegate.h"
#include "console/console_points.h"
#include "console/console_text.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// What a key aims at, as the words of a reason: "the display under the
// pointer" (`one` display), "every display", ...
std::string targetWords(KeyboardTarget target, bool one) {
  // `one` only changes the words for the pointer, main-screen and audio-device targets; the
  // built-in, all-but-built-in and all targets read the same for one display or several.
  switch (target) {
    case KeyboardTarget::underPointer:
      return one ? "the display under the pointer" : "the display under the pointer with its mirrors and stream";
    case KeyboardTarget::mainScreen:
      return one ? "the display of the main screen" : "the display of the main screen with its mirrors and stream";
    case KeyboardTarget::builtIn:
      return "the built-in display (Control held)";
    case KeyboardTarget::allButBuiltIn:
      // As Keyboard::targetDisplays picks them: every display but the built-in
      // one and the app's own virtual displays (a virtual display another
      // program made is stepped); those whose setting leaves them out are
      // named apart.
      return "every display but the built-in one and the app's own virtual displays (Control and Command held)";
    case KeyboardTarget::all:
      return "every display";
    case KeyboardTarget::audioDeviceName:
      return one ? "the display named like the audio output device" : "the displays named like the audio output device";
  }
  // Reached only for a value outside the enumerators, which then gives no target words.
  return "";
}

}  // namespace

std::string aimText(KeyboardTarget target, const std::vector<std::shared_ptr<Display>>& displays) {
  // With no displays there is nothing to name, so the aim stays empty rather than naming a target
  // with no display.
  if (displays.empty()) return "";
  std::vector<std::string> names;
  for (auto& display : displays) names.push_back(std::to_string(display->identifier) + " " + quotedText(display->displayedName()));
  const bool one = displays.size() == 1;
  // Two displays 1 "Color LCD" and 2 "Norvik 27Q" under `all` give "every display, displays 1
  // "Color LCD" and 2 "Norvik 27Q"".
  return targetWords(target, one) + ", display" + (one ? " " : "s ") + listedText(names, " and ");
}

std::string leftOutText(KeyboardTarget target, const std::string& aim, std::size_t count) {
  // The all and all-but-built-in aims begin "every display", which takes a singular verb however
  // many displays follow, so they read "is left out" like a single display does.
  const bool each = count == 1 || target == KeyboardTarget::all || target == KeyboardTarget::allButBuiltIn;
  return aim + ", " + (each ? "is left out by its setting" : "are left out by their setting") +
         " \"Keyboard control affects this display\" (off in the settings' Displays pane)";
}

void KeyStep::read() {
  bezels = sim::osdShowCount();
  opened = sim::openedItems().size();
  controls.clear();
  // Only a media key records the aimed displays' app controls; any other key loops over an empty
  // list and leaves `controls` empty. An aimed id with no display now is skipped.
  for (const auto id : media ? aimed : std::vector<std::uint32_t>{})
    if (const auto display = displayWithID(id)) {
      const auto lines = deviceLines(*display);
      controls.insert(controls.end(), lines.begin(), lines.end());
    }
  ddc = ddcControlValues(aimed);
  // The arrangement is read again only when the step already holds one, so setting it beforehand
  // is what marks a step as one that may change the arrangement.
  if (arrangement) arrangement = arrangementNow();
  // Without an app or its keyboard, no drops are counted and there is no resolution token.
  dropped = app && app->keyboard ? app->keyboard->droppedShortcuts : 0;
  stepToken = app && app->keyboard ? app->keyboard->resolutionToken.value : std::nullopt;
}

KeyStep KeyStep::readAgain() const {
  // The copy keeps what was set before the key (shortcut, aim, target, media, sameKey, screen);
  // read overwrites only the measured fields.
  KeyStep after = *this;
  after.read();
  return after;
}

void aimStep(KeyStep& step, std::optional<KeyboardTarget> target, const std::vector<std::shared_ptr<Display>>& displays) {
  // Appends to `aimed` without clearing it; when `target` is empty the aim and its words are left
  // unchanged.
  for (const auto& display : displays) step.aimed.push_back(display->identifier);
  step.target = target;
  if (target) step.aim = aimText(*target, displays);
}

std::vector<std::string> unheardSteps(const KeyStep& before, const KeyStep& after) {
  std::vector<std::uint32_t> stepped;
  // No new bezel means the key stepped no display, so nothing is reported even when DDC values
  // moved, for example from an earlier step still easing.
  if (after.bezels == before.bezels) return {};
  const auto shows = sim::osdShows();
  // The bezel shows from the `before` count onward belong to this key; each display is kept once,
  // in the order its first bezel appeared.
  for (std::size_t i = before.bezels; i < shows.size(); ++i)
    if (std::find(stepped.begin(), stepped.end(), shows[i].displayID) == stepped.end())
      stepped.push_back(shows[i].displayID);
  return unheardStepLines(before.ddc, after.ddc, stepped, "key", StepShown::bezelAndSlider);
}

std::optional<std::string> noDisplayUnderPointer() {
  // The mouse location is turned into display coordinates before hit-testing, and those same
  // coordinates appear in the message.
  const auto pointer = displayPoint(platform::mouseLocation());
  if (displayAtPoint(pointer)) return std::nullopt;
  return "no display is under the pointer (mouse " + pointText(pointer) +
         " is outside the screens; move it with mouse X Y)";
}

}  // namespace orvane::console
