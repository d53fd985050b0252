// Internal to the platform: what the shortcut library's recorder (a control of
// the widget kit) needs of the keyboard's key codes, and what the hot keys need
// of the recorder.
#pragma once

#include <cstdint>
#include <string>

namespace platform::input_detail {

// The key as a recorder shows it: "B", "7", "F1", "←", "↩", "Space"; "Key N" for others.
std::string keyDisplayName(std::uint16_t keyCode);
// F1 to F20, which a recorder takes without a modifier.
bool isFunctionKey(std::uint16_t keyCode);
// Carbon modifier bits (as recorded shortcuts carry them) of modifier flags.
int carbonModifiers(std::uint64_t flags);

// Whether a recorder takes this key event rather than the library's hot keys:
// any key while one records in the key window, and the release of the key it
// has just recorded. The recorder registers it when it is first used; until
// then no recorder takes a key.
using ShortcutRecorderKeyFilter = bool (*)(int carbonKeyCode, bool released);
void setShortcutRecorderKeyFilter(ShortcutRecorderKeyFilter filter);

}  // namespace platform::input_detail
