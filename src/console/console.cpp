#include "console/console.h"

#include "app/app_globals.h"
#include "app/application.h"
#include "console/console_text.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/services.h"

namespace orvane::console {
namespace {

constexpr std::string_view kLaunchMark = "@launch";

}  // namespace

Console::Console(std::ostream& out) : out_(out) {}

Console::~Console() {
  if (!booted_) return;
  platform::sim::setLogEcho(nullptr);
  platform::sim::setAlertResponder(nullptr);
  platform::sim::setCredentialResponder(nullptr);
}

void Console::print(const std::string& line) {
  std::lock_guard lock(outMutex_);
  out_ << line << '\n';
  out_.flush();
}

bool Console::error(const std::string& why) {
  lastError_ = why;
  print("error: " + why);
  return false;
}

bool Console::alertOpen() const {
  std::lock_guard lock(alertMutex_);
  return openAlert_.has_value();
}

bool Console::boot(const ConsoleOptions& options, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(options.home, ec);
  if (ec) {
    error = options.home.string() + ": cannot create the home folder: " + ec.message();
    return false;
  }
  platform::sim::FreshMachineOptions fresh;
  fresh.home = options.home;
  fresh.virtualClock = options.virtualClock;
  fresh.logToStderr = false;
  platform::sim::freshMachine(fresh);
  resetAppGlobals();
  virtual_ = options.virtualClock;
  echoLog_ = options.echoLog;
  launched_ = false;
  terminated_ = false;
  quit_ = false;
  failed_ = false;

  auto description = platform::sim::loadMachineDescription(options.machine.string(), error);
  if (!description) return false;
  if (!platform::sim::bootMachine(*description, error)) return false;
  booted_ = true;
  bootTime_ = platform::secondsSinceReferenceDate();

  platform::sim::setLogEcho([this](const std::string& message) {
    if (echoLog_) print("log: " + oneLine(message));
  });
  platform::sim::setAlertResponder([this](const platform::sim::AlertRecord& alert) { return runAlert(alert); });
  // The administrator's credentials prompt is answered like an alert: the
  // first button approves, the second cancels.
  platform::sim::setCredentialResponder([this](const std::string& source) {
    platform::sim::AlertRecord prompt;
    prompt.messageText = "Administrator credentials requested";
    prompt.informativeText = source;
    prompt.buttons = {"Allow", "Cancel"};
    return runAlert(prompt).button == 0;
  });
  return true;
}

platform::sim::AlertAnswer Console::runAlert(const platform::sim::AlertRecord& record) {
  {
    std::lock_guard lock(alertMutex_);
    openAlert_ = record;
    pressed_.reset();
  }
  (void)alert({});
  // The alert is modal: commands come from the modal source until a button is
  // pressed. Quitting (or the input ending) presses the first button, the one
  // Return would press, so the app can go on to its termination pass.
  while (!quit_) {
    {
      std::lock_guard lock(alertMutex_);
      if (pressed_) break;
    }
    if (pendingLine_) {
      // The line that launched the app is now read by the alert it opened;
      // whoever passed it in marks it done.
      auto line = std::move(*pendingLine_);
      pendingLine_.reset();
      execute(line);
      continue;
    }
    auto line = modalSource_ ? modalSource_() : std::nullopt;
    if (!line) {
      quit_ = true;
      break;
    }
    execute(*line);
    if (modalLineDone_) modalLineDone_();
  }
  platform::sim::AlertAnswer answer;
  std::lock_guard lock(alertMutex_);
  answer.button = pressed_.value_or(0);
  openAlert_.reset();
  pressed_.reset();
  return answer;
}

void Console::launch() {
  if (launched_ || !booted_) return;
  launched_ = true;
  launchApplication();
  if (virtual_) platform::sim::virtualClock().advance(0);
}

void Console::terminate() {
  if (terminated_ || !booted_) return;
  launch();
  terminated_ = true;
  terminateApplication();
  if (virtual_) platform::sim::virtualClock().advance(0);
}

bool Console::execute(const std::string& line) {
  auto words = splitCommand(line);
  if (words.empty()) return true;
  bool ok = true;
  if (words.front().starts_with(kLaunchMark)) {
    if (words.front() != kLaunchMark) {
      ok = error("unknown command \"" + words.front() + "\" (try help)");
    } else if (launched_) {
      ok = error("the app has already launched; @launch applies only to commands before it");
    } else {
      words.erase(words.begin());
      ok = words.empty() ? error("@launch needs a command") : dispatch(words);
    }
  } else if (!launched_) {
    // The first ordinary command launches the app. An alert the launch opens
    // is the first thing the person sees, so this very line goes to it.
    pendingLine_ = line;
    launch();
    if (pendingLine_) {
      pendingLine_.reset();
      ok = dispatch(words);
    }
  } else {
    ok = dispatch(words);
  }
  if (!ok && stopOnError_) {
    failed_ = true;
    quit_ = true;
  }
  return ok;
}

bool Console::dispatch(const Args& words) {
  auto& table = commands();
  auto it = table.find(words.front());
  if (it == table.end()) return error("unknown command \"" + words.front() + "\" (try help)");
  if (!it->second.whileAlertOpen && alertOpen()) return error("an alert is open");
  Args args(words.begin() + 1, words.end());
  return (this->*(it->second.handler))(args);
}

const std::map<std::string, Console::Command>& Console::commands() {
  static const std::map<std::string, Command> table = {
      {"help", {&Console::help, "help: the commands", false}},
      {"wait", {&Console::wait, "wait SECONDS: let time pass", false}},
      {"displays", {&Console::displays, "displays: the simulated displays", true}},
      {"devices", {&Console::devicesCommand, "devices: the app's devices and their controls", true}},
      {"monitor",
       {&Console::monitor,
        "monitor ID [set 0xCODE N]: the monitor behind a display; set changes a value with its own buttons", false}},
      {"bus", {&Console::bus, "bus ID [N]: the last N (20) I2C transactions of a display", false}},
      {"defaults", {&Console::defaults, "defaults [PREFIX]: the app's settings", true}},
      {"sleep", {&Console::systemSleep, "sleep: the Mac goes to sleep", false}},
      {"wake", {&Console::systemWake, "wake: the Mac wakes up", false}},
      {"lock", {&Console::lock, "lock: the screen locks", false}},
      {"unlock", {&Console::unlock, "unlock: the screen unlocks", false}},
      {"screensaver", {&Console::screensaver, "screensaver start|stop: the screensaver starts or stops", false}},
      {"plug", {&Console::plug, "plug NAME: plug in a spare display of the machine", false}},
      {"unplug", {&Console::unplug, "unplug ID: unplug a display", false}},
      {"alert", {&Console::alert, "alert: the alert that is open", true}},
      {"answer", {&Console::answer, "answer N: press button N (1 is the first) of the open alert", true}},
      {"shift", {&Console::shift, "shift on|off: hold or release Shift", false}},
      {"key", {&Console::key, "key NAME [MODS]: press and release a key (F1, a, Up, ...; MODS like control+option)", false}},
      {"hold", {&Console::hold, "hold NAME SECONDS [MODS]: hold a key down, with key repeat", false}},
      {"media", {&Console::media, "media KEY [MODS]: press a media key (brightnessUp, volumeDown, mute, ...)", false}},
      {"mouse", {&Console::mouse, "mouse X Y: move the mouse to a point of the screens (or outside them)", false}},
      {"shortcut", {&Console::shortcut, "shortcut NAME KEYS: record a shortcut (control+F1, or none)", false}},
      {"app", {&Console::application, "app launch|activate|quit BUNDLEID: another application launches, comes to the front or quits", false}},
      {"quit", {&Console::quit, "quit: end the app and the console", true}},
  };
  return table;
}

bool Console::help(const Args& args) {
  if (!args.empty()) return error("help takes no arguments");
  static const char* const kOrder[] = {"help",   "wait",  "displays", "devices", "monitor",     "bus",
                                       "defaults", "sleep", "wake",   "lock",    "unlock",      "screensaver",
                                       "plug",   "unplug", "alert",   "answer",  "shift",       "key",
                                       "hold",   "media", "mouse",   "shortcut", "app",        "quit"};
  for (const char* name : kOrder) print(commands().at(name).usage);
  print("@launch COMMAND: (before the app launches) carry out COMMAND first; # starts a comment");
  return true;
}

int Console::runVirtual(const LineSource& source) {
  setModalSource(source);
  while (!quit_) {
    auto line = source();
    if (!line) break;
    execute(*line);
  }
  terminate();
  return failed_ ? 1 : 0;
}

}  // namespace orvane::console
