// Internal to the platform: what the shortcut library's recorder needs of the
// keyboard's key codes, and what the hot keys need of the recorder.
#pragma once

#include <cstdint>
#include <string>

namespace platform::detail {

// The key as a recorder shows it: "B", "7", "F1", "←", "↩", "Space"; "Key N" for others.
std::string keyDisplayName(std::uint16_t keyCode);
// F1 to F20, which a recorder takes without a modifier.
bool isFunctionKey(std::uint16_t keyCode);

// Whether a recorder takes this key event rather than the library's hot keys:
// any key while one records in the key window, and the release of the key it
// has just recorded.
bool shortcutRecorderTakesKey(int carbonKeyCode, bool released);

}  // namespace platform::detail
