// The console's keyboard and mouse: keys, held keys, media keys, the mouse
// location, recording a shortcut as the settings' recorder does, and other
// applications launching, coming to the front and quitting.
#include <cmath>

#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "keyboard/shortcut_name.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/screens.h"
#include "platform/sim/graphics.h"
#include "platform/input/shortcuts.h"
#include "platform/sim/executor.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// The longest a key is held: an hour of the system's key repeat.
constexpr double kLongestHoldSeconds = 3600;

std::string modifierWords(std::uint64_t flags) {
  std::string out;
  auto add = [&](std::uint64_t bit, const char* word) {
    if (!(flags & bit)) return;
    if (!out.empty()) out += "+";
    out += word;
  };
  add(platform::ModifierFlag::shift, "shift");
  add(platform::ModifierFlag::control, "control");
  add(platform::ModifierFlag::option, "option");
  add(platform::ModifierFlag::command, "command");
  add(platform::ModifierFlag::function, "fn");
  return out;
}

std::string eventName(const platform::Event& e) {
  switch (e.type) {
    case platform::EventType::keyDown:
      return std::string(e.isARepeat ? "key repeat " : "key down ") + std::to_string(e.keyCode);
    case platform::EventType::keyUp:
      return "key up " + std::to_string(e.keyCode);
    case platform::EventType::systemDefined: {
      using namespace platform::MediaKeyEvent;
      std::string state = keyState(e.data1) == stateDown ? (isRepeat(e.data1) ? "repeat" : "down") : "up";
      std::string name = std::to_string(keyType(e.data1));
      for (auto& n : sim::mediaKeyNames())
        if (sim::mediaKeyTypeForName(n) == keyType(e.data1)) name = n;
      return "media " + state + " " + name;
    }
    case platform::EventType::scrollWheel:
      return "scroll";
    default:
      return "event " + std::to_string(static_cast<std::uint32_t>(e.type));
  }
}

// Where the event ended.
std::string outcome(const sim::EventDelivery& d) {
  if (d.swallowedByTap) return "swallowed by tap " + std::to_string(*d.swallowedByTap);
  if (d.hotKey) return "hot key (" + std::to_string(d.hotKeyHandlersRun) + " handlers)";
  if (d.consumedByHandler) return "taken by the app's event handler";
  if (d.handledBySystem) return "handled by the system";
  if (d.reachedApplication) return "reached the app";
  return "pending";
}

// Key names and modifiers: "F2", "control+F2".
std::optional<std::pair<std::uint16_t, std::uint64_t>> parseCombination(const std::string& text) {
  const auto plus = text.rfind('+');
  const std::string key = plus == std::string::npos ? text : text.substr(plus + 1);
  auto code = sim::keyCodeForName(key);
  if (!code) return std::nullopt;
  std::uint64_t mods = 0;
  if (plus != std::string::npos) {
    auto m = sim::modifierFlagsForNames(text.substr(0, plus));
    if (!m) return std::nullopt;
    mods = *m;
  }
  return std::make_pair(*code, mods);
}

// Lets the events the person made run their course: on the virtual clock
// `seconds` pass; on the real one the console waits as long, then for the
// stream and the app to finish what is due.
void letInputRun(Console& console, double seconds) {
  if (console.onVirtualClock()) {
    sim::virtualClock().advance(seconds);
    return;
  }
  if (seconds > 0) platform::sleepSeconds(seconds);
  sim::finishDueEvents();
}

// One line per event since `first`: when, what, and where it ended.
void printDeliveries(Console& console, std::size_t first) {
  auto all = sim::eventDeliveries();
  for (std::size_t i = first; i < all.size(); ++i) {
    auto& d = all[i];
    std::string line = fixed3(d.time - console.bootTime()) + " " + eventName(d.event);
    if (auto mods = modifierWords(d.event.modifierFlags); !mods.empty()) line += " " + mods;
    console.print(line + ": " + outcome(d));
  }
}

std::optional<std::uint64_t> modifiersArgument(Console& console, const Args& args, std::size_t index) {
  if (args.size() <= index) return 0;
  auto m = sim::modifierFlagsForNames(args[index]);
  if (!m) {
    console.error(quotedText(args[index]) + " is not a list of modifiers (shift, control, option, command, fn)");
    return std::nullopt;
  }
  return m;
}

bool key(Console& console, const Args& args) {
  auto code = sim::keyCodeForName(args[0]);
  if (!code) return console.error("no key named " + quotedText(args[0]));
  auto mods = modifiersArgument(console, args, 1);
  if (!mods) return false;
  const auto first = sim::eventDeliveries().size();
  sim::pressKey(*code, *mods);
  letInputRun(console, 0);
  printDeliveries(console, first);
  return true;
}

bool hold(Console& console, const Args& args) {
  // A key name, or else a media key's (brightnessUp, volumeDown, ...).
  auto code = sim::keyCodeForName(args[0]);
  auto mediaType = code ? std::nullopt : sim::mediaKeyTypeForName(args[0]);
  if (!code && !mediaType) return console.error("no key or media key named " + quotedText(args[0]));
  auto seconds = parseSeconds(args[1]);
  if (!seconds) return console.error("\"" + args[1] + "\" is not a number of seconds");
  // Every repeat of a held key is an event kept for the output: a longer hold
  // would only fill memory.
  if (*seconds > kLongestHoldSeconds)
    return console.error("a key is held at most " + plainNumber(kLongestHoldSeconds) + " seconds, not " + args[1]);
  auto mods = modifiersArgument(console, args, 2);
  if (!mods) return false;
  const auto first = sim::eventDeliveries().size();
  if (code)
    sim::holdKey(*code, *seconds, *mods);
  else
    sim::holdMediaKey(*mediaType, *seconds, *mods);
  letInputRun(console, *seconds);
  printDeliveries(console, first);
  return true;
}

bool media(Console& console, const Args& args) {
  auto type = sim::mediaKeyTypeForName(args[0]);
  if (!type) {
    std::string names;
    for (auto& n : sim::mediaKeyNames()) names += (names.empty() ? "" : ", ") + n;
    return console.error("no media key named " + quotedText(args[0]) + " (" + names + ")");
  }
  auto mods = modifiersArgument(console, args, 1);
  if (!mods) return false;
  const auto first = sim::eventDeliveries().size();
  sim::pressMediaKey(*type, *mods);
  letInputRun(console, 0);
  printDeliveries(console, first);
  return true;
}

// "on display 2", or "outside the screens", for a point in screen coordinates.
std::string whereOnScreens(platform::Point p) {
  for (auto& s : platform::screens())
    if (p.x >= s.frame.origin.x && p.x < s.frame.origin.x + s.frame.size.width && p.y >= s.frame.origin.y &&
        p.y < s.frame.origin.y + s.frame.size.height)
      return "on display " + std::to_string(s.displayID);
  return "outside the screens";
}

bool mouse(Console& console, const Args& args) {
  if (args.empty()) {
    // Where the pointer is, and every move of the cursor a program asked for.
    const auto p = platform::mouseLocation();
    console.print("mouse " + plainNumber(p.x) + " " + plainNumber(p.y) + " " + whereOnScreens(p));
    for (auto& m : sim::cursorMoves()) {
      std::string line = "cursor moved to (" + plainNumber(m.point.x) + ", " + plainNumber(m.point.y) +
                         ") of display " + std::to_string(m.display);
      if (m.status == platform::GraphicsStatus::success)
        line += ": mouse " + plainNumber(m.location.x) + " " + plainNumber(m.location.y);
      else
        line += ": refused (" + platform::graphicsStatusName(m.status) + ")";
      console.print(line);
    }
    return true;
  }
  if (args.size() != 2) return console.usageError("mouse");
  auto number = [](const std::string& s) -> std::optional<double> {
    try {
      std::size_t used = 0;
      double v = std::stod(s, &used);
      if (used != s.size() || !std::isfinite(v)) return std::nullopt;
      return v;
    } catch (...) {
      return std::nullopt;
    }
  };
  auto x = number(args[0]), y = number(args[1]);
  if (!x || !y) return console.error("mouse needs X and Y as numbers");
  sim::setMouseLocation({*x, *y});
  console.print("mouse " + plainNumber(*x) + " " + plainNumber(*y) + " " + whereOnScreens({*x, *y}));
  return true;
}

// Records a shortcut as the settings' recorder control does; the settings
// have a recorder for each of the app's shortcut names and no other.
bool shortcut(Console& console, const Args& args) {
  const std::string& name = args[0];
  const auto known = initRawValue<ShortcutName>(name);
  if (!known || *known == ShortcutName::none)
    return console.error("no shortcut named " + quotedText(name) + " (such as brightnessUp or mute)");
  if (args[1] == "none") {
    platform::GlobalShortcuts::setShortcut(name, std::nullopt);
    console.print("shortcut " + name + ": none");
    return true;
  }
  auto combination = parseCombination(args[1]);
  if (!combination) return console.error(quotedText(args[1]) + " is not a key with modifiers (control+F1)");
  platform::GlobalShortcuts::setShortcut(
      name, platform::Shortcut{combination->first, sim::carbonModifiersForFlags(combination->second)});
  console.print("shortcut " + name + ": " + args[1]);
  return true;
}

bool application(Console& console, const Args& args) {
  const std::string& bundle = args[1];
  bool ok = false;
  if (args[0] == "launch")
    ok = sim::launchApplication(bundle);
  else if (args[0] == "activate")
    ok = sim::activateApplication(bundle);
  else if (args[0] == "quit")
    ok = sim::terminateApplication(bundle);
  else
    return console.usageError("app");
  if (!ok) return console.error(args[0] == "launch" ? bundle + " is running already" : bundle + " is not running");
  console.settle();
  return true;
}

}  // namespace

bool pressesKeys(std::string_view name) { return name == "key" || name == "hold" || name == "media"; }

const std::vector<Command>& inputCommands() {
  static const std::vector<Command> part = {
      {"key", "NAME [MODS]", "press and release a key (F1, a, Up, Escape, ...; MODS such as control+option)", key,
       NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
      {"hold", "NAME SECONDS [MODS]",
       "hold a key or a media key down for that long (an hour at most), with the system's key repeat", hold,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 3},
      {"media", "KEY [MODS]", "press a media key (brightnessUp, brightnessDown, volumeUp, volumeDown, mute, ...)",
       media, NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
      {"mouse", "[X Y]",
       "move the mouse to a point in screen coordinates (on the screens or outside them); without a point, where it "
       "is and the cursor moves programs made",
       mouse, NeedsApp::yes, WhileAlertOpen::refused, 0, 2},
      {"shortcut", "NAME KEYS",
       "record one of the app's shortcuts as the settings' recorder does (control+F1, or none)", shortcut,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
      {"app", "launch|activate|quit BUNDLEID", "another application launches, comes to the front or quits",
       application, NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
  };
  return part;
}

}  // namespace orvane::console
