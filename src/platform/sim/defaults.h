// Simulation side of the settings store: waiting for its saves, and how many
// files it wrote.
#pragma once

#include <cstdint>

namespace platform::sim {

// Waits until every domain (the app's and the global one) has saved its last
// change, as an orderly exit does; tests call it before reading a settings
// file themselves. False when a file could not be written.
bool flushUserDefaults();
// Settings files the store has written (one a save of a domain) since the
// simulated Mac started.
std::uint64_t settingsFileWrites();

}  // namespace platform::sim
