// The app's recorded shortcuts as a key meets them: which one a key runs,
// what it aims at and what it left (a bezel, a mode, the arrangement), or
// why it changed nothing; and the shortcut recorder of the settings.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/console_key_answer.h"
#include "console/console_key_steps.h"
#include "platform/input/shortcuts.h"

namespace orvane::console {

// The step of the key `code` with the modifiers `mods`, read before it goes down.
// With no shortcut, what is on screen when a window is key (see KeyStep::screen):
// one trip to the main thread reads it all.
KeyStep keyStep(Console& console, std::uint16_t code, std::uint64_t mods);

// What a key that is no media key adds to its answer, once it has run its
// course: what a shortcut that changes the arrangement left, the displays
// whose monitor takes none of the step a shortcut made, why a shortcut
// stepped no display, a shortcut the app dropped under its guard, and that
// no shortcut is recorded for a key nothing took (it reached the app and
// changed nothing on screen: a key window may close on it).
void explainShortcut(Console& console, std::uint16_t code, const KeyStep& before, KeyAnswer& answer);

// The shortcut recorder of the key window that is recording now, if any,
// and what is recorded under its name.
struct Recording {
  std::string name;
  std::optional<platform::Shortcut> shortcut;
};
std::optional<Recording> recordingNow(Console& console);

}  // namespace orvane::console
