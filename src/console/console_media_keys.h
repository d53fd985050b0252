// The media keys as the app meets them: the brightness and volume keys the
// app's media-key tap takes, and why a key no display took changed nothing.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "console/console_key_answer.h"
#include "console/console_key_steps.h"

namespace orvane::console {

// The step of the media key of type `mediaType`, read before it goes down.
KeyStep mediaStep(Console& console, int mediaType, std::uint64_t mods);

// Says why no display took a brightness or volume key that changed nothing:
// the system kept it (see keptKeyReason), or no screen is under the pointer,
// or the app took it and changed no display (its displays left out by their
// setting, when they are).
void explainUntakenKey(Console& console, int mediaType, const KeyStep& before, KeyAnswer& answer);

}  // namespace orvane::console
