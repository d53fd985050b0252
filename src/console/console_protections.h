// What the console tells of the app's protections as they act on their own:
// the main-display protection putting its display back as the main display
// at a pass (during a `wait`, or while a command lets time pass), which no
// command of the person's answers.
#pragma once

#include "platform/graphics/display_configuration.h"

namespace orvane::console {

class Console;

// Watches the main display from now on (main thread): each time a
// reconfiguration made another display the main one and that display holds
// the app's main-display protection, the console prints that the app put it
// back: `display 1 is the main display again: ...`. A change the person made
// (`main 2`) names no display, though its callbacks come later. Stop it with
// platform::removeReconfigurationCallback before the console goes.
platform::ReconfigurationCallbackToken watchMainDisplayProtection(Console& console);

}  // namespace orvane::console
