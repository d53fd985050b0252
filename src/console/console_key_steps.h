// A key command's step as the app meets it: what the key aims at and what it
// may change there, read before the key goes down and after it has run its
// course, and what `key`, `hold` and `media` alike say of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/console_lines.h"
#include "console/console_unheard_steps.h"
#include "keyboard/keyboard.h"
#include "keyboard/shortcut_name.h"

namespace orvane {
class Display;
}

namespace orvane::console {

// What a key aims at, and its displays, as words: "the display under the
// pointer, display 2 "Norvik 27Q"", "every display, displays 1 "Color LCD"
// and 2 "Norvik 27Q"" (see targetWords); empty for no display.
std::string aimText(KeyboardTarget target, const std::vector<std::shared_ptr<Display>>& displays);

// That the displays a key aims at (`aim`, their aimText; `count` of them)
// are left out by their setting: "the display under the pointer, display 3
// "Helmar S24", is left out by its setting "Keyboard control affects this
// display" (off in the settings' Displays pane)".
std::string leftOutText(KeyboardTarget target, const std::string& aim, std::size_t count);

// A key command's step as the app meets it, read before the key goes down
// and after it has run its course (main thread): the shortcut it presses, the
// displays it aims at (those left out by their setting among them), and what
// it may change there: the bezels shown so far, the panes opened, those
// displays' app controls and DDC/CI values with what the app held back, and
// the arrangement, for a shortcut that changes it.
struct KeyStep {
  std::optional<ShortcutName> shortcut;
  bool media = false;  // a media key: whether it changed a display at all is told too
  std::optional<KeyboardTarget> target;
  std::vector<std::uint32_t> aimed;
  std::string aim;  // aimText of the aimed displays
  std::size_t bezels = 0;
  std::size_t opened = 0;
  std::vector<std::string> controls;  // a media key's: the aimed displays' app controls
  DDCControlValues ddc;
  std::optional<Arrangement> arrangement;
  std::uint64_t dropped = 0;  // the shortcut presses the app dropped so far
  std::optional<std::int64_t> stepToken;  // numbers the app's resolution steps
  std::vector<std::string> sameKey;  // for a key that runs no shortcut: those recorded for it with other modifiers
  // For a key that runs no shortcut while a window is key (the only place
  // such a key can go on to): what was on screen, to tell whether the key
  // changed it. None without a key window: the key then changes nothing.
  std::optional<Console::ScreenMark> screen;

  // Reads what the step may change, now.
  void read();
  // The same step read again, after the key.
  KeyStep readAgain() const;
};

// Aims a step at `displays` (what `target` picks).
void aimStep(KeyStep& step, std::optional<KeyboardTarget> target, const std::vector<std::shared_ptr<Display>>& displays);

// The displays a key stepped (it showed their bezel) whose monitor takes
// none of the step's writes, a line each (see console_unheard_steps.h). A
// display still easing towards an earlier step has its controls change too,
// so only the bezels say which displays this key stepped.
std::vector<std::string> unheardSteps(const KeyStep& before, const KeyStep& after);

// Why no display under the pointer takes a key: "no display is under the
// pointer (mouse X,Y is outside the screens; ...)"; none when one is.
std::optional<std::string> noDisplayUnderPointer();

}  // namespace orvane::console
