// Global-shortcut library stand-in: named shortcuts recorded in the app's
// defaults, key-down and key-up handlers per name, and the global hot keys that
// run them. A recorded shortcut is stored as JSON text
// {"carbonKeyCode": K, "carbonModifiers": M} under kShortcutDefaultsPrefix + name.
// Handlers run in registration order. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Carbon modifier bits as recorded shortcuts carry them.
namespace CarbonModifier {
inline constexpr int command = 0x0100;
inline constexpr int shift = 0x0200;
inline constexpr int option = 0x0800;
inline constexpr int control = 0x1000;
inline constexpr int all = command | shift | option | control;
}  // namespace CarbonModifier

inline constexpr char kShortcutDefaultsPrefix[] = "GlobalShortcut_";

struct Shortcut {
  int carbonKeyCode = 0;
  int carbonModifiers = 0;
  bool operator==(const Shortcut&) const = default;
};

namespace GlobalShortcuts {

// The shortcut recorded for the name; none when nothing (or nothing readable) is
// stored. An unreadable value is logged and left in place.
std::optional<Shortcut> shortcut(const std::string& name);
// Records the shortcut for the name (none removes it), as the recorder control does.
void setShortcut(const std::string& name, const std::optional<Shortcut>& shortcut);
// Adds a handler run when the name's shortcut is pressed (key down) or released (key up).
void onKeyDown(const std::string& name, std::function<void()> handler);
void onKeyUp(const std::string& name, std::function<void()> handler);
// Removes every handler of every name.
void removeAllHandlers();

}  // namespace GlobalShortcuts
}  // namespace platform
