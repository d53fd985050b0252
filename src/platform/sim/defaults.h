// Simulation side of the settings store: waiting for its saves, how many
// files it wrote, its bounds, and the arguments of the defaults tool.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace platform {
class UserDefaults;
}

namespace platform::sim {

// Waits until every domain (the app's and the global one) has saved its last
// change, as an orderly exit does; tests call it before reading a settings
// file themselves. False when a file could not be written.
bool flushUserDefaults();
// Settings files the store has written (one a save of a domain) since the
// simulated Mac started.
std::uint64_t settingsFileWrites();
// Narrows the bounds within which the store reads and writes its files (so a
// test need not write 32 MiB to pass them); a fresh machine has the real ones.
void setSettingsFileLimits(std::uint64_t maxFileBytes, std::uint64_t maxObjects);

// Why this run does not save the settings of `domain` (its file could not
// be opened, or was corrupt and could not be set aside, and is left as it
// is; or its last save could not write it, and each change tries again), in
// the words of the log: what is stored there holds for this run only until
// a save writes it. None while they are saved.
std::optional<std::string> whySettingsAreNotSaved(const UserDefaults& domain);
// How many times the values of `domain` changed in this run (a value stored
// that differs from the one held, a key removed that held one, the whole
// domain removed): what a change since a moment is told by, at no cost.
std::uint64_t settingsChangeCount(const UserDefaults& domain);

// An argument of the defaults tool in Terminal (a key, or the text of a
// value) as the tool takes it in: valid UTF-8, a byte outside a well-formed
// sequence becoming U+FFFD; refused, saying why, when it holds U+0000, which
// no argument of a command can carry.
Result<std::string> defaultsArgument(const std::string& text);

}  // namespace platform::sim
