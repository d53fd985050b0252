// The console's commands that act: time, the system's events, hot plug,
// the Shift key, reopening the app and the app's accessibility trust.
#include "console/console.h"
#include "console/console_text.h"
#include "platform/core/dispatch.h"
#include "platform/input/events.h"
#include "platform/sim/executor.h"
#include "platform/sim/graphics.h"
#include "platform/sim/input.h"
#include "platform/sim/machine.h"
#include "platform/sim/notifications.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/system/accessibility.h"

namespace orvane::console {
namespace {

bool wait(Console& console, const Args& args) {
  auto seconds = parseSeconds(args[0]);
  if (!seconds) return console.error("\"" + args[0] + "\" is not a number of seconds");
  console.letTimePass(*seconds);
  return true;
}

// The Mac's sleep as the system has it now: "the Mac sleeps, its screens dark".
std::string sleepText() {
  const auto state = platform::sim::sleepState();
  return std::string("the Mac ") + (state.asleep ? "sleeps" : "is awake") + ", its screens " +
         (state.screensAsleep ? "dark" : "lit");
}

// Going to sleep the screens go dark first and the system then announces its
// sleep; waking is announced before the screens light up again. Each answers
// the state the Mac is left in, before what the app does about it.
bool systemSleep(Console& console, const Args& args) {
  const auto answer = console.beginReadBack(sleepText);
  platform::sim::sleepScreens();
  platform::sim::systemWillSleep();
  console.finishAnswer(answer);
  return true;
}

bool systemWake(Console& console, const Args& args) {
  const auto answer = console.beginReadBack(sleepText);
  platform::sim::systemDidWake();
  platform::sim::wakeScreens();
  console.finishAnswer(answer);
  return true;
}

std::string lockText() {
  return std::string("the screen is ") + (platform::sim::screenLockState().locked ? "locked" : "unlocked");
}

std::string screensaverText() {
  return std::string("the screensaver ") +
         (platform::sim::screenLockState().screensaverRunning ? "is running" : "is not running");
}

// The system's announcement, answered with the state it left.
bool announce(Console& console, void (*change)(), std::string (*state)()) {
  const auto answer = console.beginReadBack(state);
  change();
  console.finishAnswer(answer);
  return true;
}

bool lock(Console& console, const Args& args) { return announce(console, platform::sim::lockScreen, lockText); }

bool unlock(Console& console, const Args& args) { return announce(console, platform::sim::unlockScreen, lockText); }

bool screensaver(Console& console, const Args& args) {
  if (args[0] == "start") return announce(console, platform::sim::startScreensaver, screensaverText);
  if (args[0] == "stop") return announce(console, platform::sim::stopScreensaver, screensaverText);
  return console.error("screensaver needs start or stop");
}

// The display of the machine's description (its own, or a spare) with this
// ID, if any.
const platform::machine::DisplayDescription* describedDisplay(std::uint32_t displayID) {
  const auto& machine = platform::sim::bootedMachine();
  for (const auto* list : {&machine.displays, &machine.spares})
    for (const auto& d : *list)
      if (d.displayID == displayID) return &d;
  return nullptr;
}

// A spare display of the machine, or one of its own displays that was
// unplugged: the same monitor comes back on the same connector. Answers the
// display it is now (`plugged in display 5 "norvik27b"`) before what the
// window server and the app make of it.
bool plug(Console& console, const Args& args) {
  const auto& machine = platform::sim::bootedMachine();
  const platform::machine::DisplayDescription* found = nullptr;
  bool spare = false;
  // The names plug takes now: the machine's displays and spares not plugged in.
  std::vector<std::string> names;
  for (const auto* list : {&machine.displays, &machine.spares})
    for (const auto& d : *list) {
      if (d.name == args[0] && !found) {
        found = &d;
        spare = list == &machine.spares;
      }
      if (!platform::sim::displayState(d.displayID)) names.push_back(d.name);
    }
  if (!found)
    return console.error("the machine has no display named " + quotedText(args[0]) + " (" +
                         (names.empty() ? "every display it has is plugged in" : "plug takes " + listedText(names)) +
                         ")");
  if (platform::sim::displayState(found->displayID))
    return console.error(quotedText(args[0]) + " is plugged in already (display " + std::to_string(found->displayID) + ")");
  const auto answer =
      console.beginAnswer("plugged in display " + std::to_string(found->displayID) + " " + quotedText(found->name));
  console.reportMovedDisplays(answer, {found->displayID});
  const auto plugged = spare ? platform::sim::plugDisplay(found->name) : platform::sim::plugDisplayAgain(*found);
  if (!plugged) return console.error(plugged.error());
  console.finishAnswer(answer);
  return true;
}

// Answers the display that went, with the name plug takes to plug it back
// in (`unplugged display 3 "helmar24"`), before what it caused.
bool unplug(Console& console, const Args& args) {
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  const auto* described = describedDisplay(*display);
  const auto answer = console.beginAnswer("unplugged display " + std::to_string(*display) +
                                          (described ? " " + quotedText(described->name) : std::string()));
  console.reportMovedDisplays(answer, {*display});
  if (auto unplugged = platform::sim::unplugDisplay(*display); !unplugged) return console.error(unplugged.error());
  console.finishAnswer(answer);
  return true;
}

bool shift(Console& console, const Args& args) {
  if (args[0] != "on" && args[0] != "off") return console.error("shift needs on or off");
  const auto answer = console.beginReadBack([] {
    const bool down = (platform::currentModifierFlags() & platform::ModifierFlag::shift) != 0;
    return std::string("Shift is ") + (down ? "down" : "up");
  });
  auto flags = platform::currentModifierFlags();
  if (args[0] == "on")
    flags |= platform::ModifierFlag::shift;
  else
    flags &= ~static_cast<std::uint64_t>(platform::ModifierFlag::shift);
  platform::sim::setModifierFlags(flags);
  console.finishAnswer(answer);
  return true;
}

// The person opens the running app again (from the Finder or the Dock).
bool reopen(Console& console, const Args& args) {
  if (!platform::sim::reopenApplication()) return console.error("the app does not take reopen events");
  return true;
}

// The person allows the app in the system's accessibility settings, or takes
// that back; either way, or without an argument, it then says whether the app
// is allowed and how often the system asked.
bool trust(Console& console, const Args& args) {
  if (!args.empty()) {
    if (args[0] != "on" && args[0] != "off") return console.error("trust needs on or off");
    platform::sim::setAccessibilityTrusted(args[0] == "on");
  }
  const int prompts = platform::sim::accessibilityPromptCount();
  console.print(std::string("trust ") + (platform::isProcessTrustedForAccessibility() ? "on" : "off") +
                (prompts ? ", system prompts shown: " + std::to_string(prompts) : std::string()));
  return true;
}

}  // namespace

std::optional<std::uint32_t> Console::displayArgument(const std::string& text) {
  auto id = parseUnsigned(text, 0xFFFFFFFFull);
  if (!id) {
    error("\"" + text + "\" is not a display ID");
    return std::nullopt;
  }
  auto display = static_cast<std::uint32_t>(*id);
  if (!platform::sim::displayState(display)) {
    error(noDisplayText(text));
    return std::nullopt;
  }
  return display;
}

std::string Console::noDisplayText(const std::string& idText) {
  std::vector<std::string> known;
  for (auto id : platform::sim::graphicsDisplayIDs())
    if (platform::sim::displayState(id)) known.push_back(std::to_string(id));
  const std::string which = known.empty()      ? "there is no display"
                            : known.size() == 1 ? "the display is " + known.front()
                                                : "the displays are " + listedText(known, " and ");
  return "no display " + idText + " (" + which + ")";
}

const std::vector<Command>& actionCommands() {
  static const std::vector<Command> part = {
      {"wait", "SECONDS",
       "let time pass (an open alert's modal loop runs the app meanwhile); the app's main-display protection putting "
       "its display back says so",
       wait, NeedsApp::yes,
       WhileAlertOpen::allowed, 1, 1},
      {"sleep", "", "the Mac goes to sleep; answers the state it is in", systemSleep, NeedsApp::yes,
       WhileAlertOpen::refused, 0, 0},
      {"wake", "", "the Mac wakes up; answers the state it is in", systemWake, NeedsApp::yes,
       WhileAlertOpen::refused, 0, 0},
      {"lock", "", "the screen locks; answers whether it is locked", lock, NeedsApp::yes, WhileAlertOpen::refused, 0,
       0},
      {"unlock", "", "the screen unlocks; answers whether it is locked", unlock, NeedsApp::yes, WhileAlertOpen::refused,
       0, 0},
      {"screensaver", "start|stop", "the screensaver starts or stops; answers whether it runs", screensaver,
       NeedsApp::yes, WhileAlertOpen::refused, 1, 1},
      {"plug", "NAME",
       "plug in a spare display of the machine (or one that was unplugged); answers the display it is, and where each "
       "other display that moved is",
       plug, NeedsApp::yes, WhileAlertOpen::refused, 1, 1},
      {"unplug", "ID", "unplug a display; answers the display, and where each other display that moved is", unplug,
       NeedsApp::yes, WhileAlertOpen::refused, 1, 1},
      {"shift", "on|off", "hold or release Shift; answers whether it is down", shift, NeedsApp::yes,
       WhileAlertOpen::refused, 1, 1},
      {"reopen", "", "open the running app again (from the Finder or the Dock)", reopen, NeedsApp::yes,
       WhileAlertOpen::refused, 0, 0},
      {"trust", "[on|off]",
       "allow the app in the system's accessibility settings, or take it back (a key tap it makes from then on "
       "needs it); without an argument, whether it is allowed",
       trust, NeedsApp::no, WhileAlertOpen::allowed, 0, 1},
  };
  return part;
}

}  // namespace orvane::console
