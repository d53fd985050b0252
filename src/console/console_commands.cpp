// The console's commands that act: time, the system's events, hot plug,
// alerts, the Shift key and quitting.
#include "console/console.h"
#include "console/console_text.h"
#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/input/events.h"
#include "platform/sim/executor.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/sim/services.h"
#include "platform/sim/system.h"

namespace orvane::console {
namespace {

// The distributed notifications other parts of the system post.
constexpr char kScreenIsLocked[] = "com.apple.screenIsLocked";
constexpr char kScreenIsUnlocked[] = "com.apple.screenIsUnlocked";
constexpr char kScreensaverDidStart[] = "com.apple.screensaver.didstart";
constexpr char kScreensaverDidStop[] = "com.apple.screensaver.didstop";

}  // namespace

std::optional<std::uint32_t> Console::displayArgument(const std::string& text) {
  auto id = parseUnsigned(text, 0xFFFFFFFFull);
  if (!id) {
    error("\"" + text + "\" is not a display ID");
    return std::nullopt;
  }
  auto display = static_cast<std::uint32_t>(*id);
  if (!platform::sim::displayState(display)) {
    error("no display " + text);
    return std::nullopt;
  }
  return display;
}

bool Console::wait(const Args& args) {
  if (args.size() != 1) return error("wait needs a number of seconds");
  auto seconds = parseSeconds(args[0]);
  if (!seconds) return error("\"" + args[0] + "\" is not a number of seconds");
  if (virtual_)
    platform::sim::virtualClock().advance(*seconds);
  else
    platform::sleepSeconds(*seconds);
  return true;
}

// Going to sleep the screens go dark first and the system then announces its
// sleep; waking is announced before the screens light up again.
bool Console::systemSleep(const Args& args) {
  if (!args.empty()) return error("sleep takes no arguments");
  platform::sim::sleepScreens();
  platform::sim::systemWillSleep();
  return true;
}

bool Console::systemWake(const Args& args) {
  if (!args.empty()) return error("wake takes no arguments");
  platform::sim::systemDidWake();
  platform::sim::wakeScreens();
  return true;
}

bool Console::lock(const Args& args) {
  if (!args.empty()) return error("lock takes no arguments");
  platform::sim::postDistributedAsOtherApplication(kScreenIsLocked);
  return true;
}

bool Console::unlock(const Args& args) {
  if (!args.empty()) return error("unlock takes no arguments");
  platform::sim::postDistributedAsOtherApplication(kScreenIsUnlocked);
  return true;
}

bool Console::screensaver(const Args& args) {
  if (args.size() == 1 && args[0] == "start") {
    platform::sim::postDistributedAsOtherApplication(kScreensaverDidStart);
    return true;
  }
  if (args.size() == 1 && args[0] == "stop") {
    platform::sim::postDistributedAsOtherApplication(kScreensaverDidStop);
    return true;
  }
  return error("screensaver needs start or stop");
}

// A spare display of the machine, or one of its own displays that was
// unplugged: the same monitor comes back on the same connector.
bool Console::plug(const Args& args) {
  if (args.size() != 1) return error("plug needs the name of a display of the machine");
  const auto& machine = platform::sim::bootedMachine();
  const platform::machine::DisplayDescription* found = nullptr;
  bool spare = false;
  for (auto& d : machine.displays)
    if (d.name == args[0]) found = &d;
  for (auto& d : machine.spares)
    if (!found && d.name == args[0]) {
      found = &d;
      spare = true;
    }
  if (!found) return error("the machine has no display named " + quotedText(args[0]));
  if (platform::sim::displayState(found->displayID))
    return error(quotedText(args[0]) + " is plugged in already (display " + std::to_string(found->displayID) + ")");
  std::string why;
  const bool plugged = spare ? platform::sim::plugDisplay(found->name, why)
                             : platform::sim::plugRegistry(*found, why) && platform::sim::plugGraphics(*found, why);
  if (!plugged) return error(why);
  return true;
}

bool Console::unplug(const Args& args) {
  if (args.size() != 1) return error("unplug needs a display ID");
  auto display = displayArgument(args[0]);
  if (!display) return false;
  std::string why;
  if (!platform::sim::unplugDisplay(*display, why)) return error(why);
  return true;
}

bool Console::alert(const Args& args) {
  if (!args.empty()) return error("alert takes no arguments");
  std::optional<platform::sim::AlertRecord> open;
  {
    std::lock_guard lock(alertMutex_);
    open = openAlert_;
  }
  if (!open) {
    print("no alert");
    return true;
  }
  std::string line = "alert " + quotedText(open->messageText) + " " + quotedText(open->informativeText) + " buttons:";
  for (auto& b : open->buttons) line += " " + quotedText(b);
  print(line);
  return true;
}

bool Console::answer(const Args& args) {
  if (args.size() != 1) return error("answer needs a button number");
  std::lock_guard lock(alertMutex_);
  if (!openAlert_) return error("no alert is open");
  const auto count = openAlert_->buttons.size();
  auto n = parseUnsigned(args[0], count);
  if (!n || *n == 0)
    return error("\"" + args[0] + "\" is not a button of the alert (1 to " + std::to_string(count) + ")");
  pressed_ = static_cast<int>(*n) - 1;
  return true;
}

bool Console::shift(const Args& args) {
  if (args.size() != 1 || (args[0] != "on" && args[0] != "off")) return error("shift needs on or off");
  auto flags = platform::currentModifierFlags();
  if (args[0] == "on")
    flags |= platform::ModifierFlag::shift;
  else
    flags &= ~static_cast<std::uint64_t>(platform::ModifierFlag::shift);
  platform::sim::setModifierFlags(flags);
  return true;
}

bool Console::quit(const Args& args) {
  if (!args.empty()) return error("quit takes no arguments");
  quit_ = true;
  // With an alert open, the alert closes first (see runAlert) and the
  // termination pass follows once the app's modal loop has returned.
  if (!alertOpen())
    terminate();
  else if (!virtual_)
    platform::mainQueue().async([this] { terminate(); });
  return true;
}

}  // namespace orvane::console
