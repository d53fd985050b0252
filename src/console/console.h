// The console: the person in front of the simulated Mac. It boots a machine
// description, launches the app on it and carries out commands, one a line,
// writing what the person would see to an output stream.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sim/widgets.h"

namespace orvane::console {

struct ConsoleOptions {
  std::filesystem::path machine;             // the machine description
  std::filesystem::path home;                // the simulated home folder
  bool virtualClock = false;                 // time moves only with `wait`
  std::optional<std::filesystem::path> script;  // read commands from this file
  bool echoLog = true;                       // print the app's log lines
};

// The next command line, or nothing at the end of the input.
using LineSource = std::function<std::optional<std::string>()>;

class Console {
 public:
  explicit Console(std::ostream& out);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Starts a fresh simulated Mac from the options' machine description and
  // home folder; false, with `error` saying why, when the description is
  // unreadable or the machine refuses it.
  bool boot(const ConsoleOptions& options, std::string& error);

  // Where commands come from while an alert is open (the alert waits for
  // `answer N` from this source). The drivers set it; end of input ends the run.
  // `lineDone` is told after each such line has been carried out.
  void setModalSource(LineSource source, std::function<void()> lineDone = {}) {
    modalSource_ = std::move(source);
    modalLineDone_ = std::move(lineDone);
  }
  // In a script the first failing command ends the run.
  void setStopOnError(bool stop) { stopOnError_ = stop; }

  // Launches the app (once). On the virtual clock the end of launching runs
  // at once, and an alert it opens is answered from the modal source.
  void launch();
  // Carries out one command line; false when it printed an error. A line that
  // is not marked `@launch` launches the app first.
  bool execute(const std::string& line);
  // Ends the app through its termination pass (once; launches it first if needed).
  void terminate();

  // Reads commands from `source` on the virtual clock until `quit`, the end
  // of the input or (with stop-on-error) a failing command, then terminates.
  // Answers the exit status: 0, or 1 after a failing command in a script.
  int runVirtual(const LineSource& source);

  bool launched() const { return launched_; }
  bool quitRequested() const { return quit_; }
  bool failed() const { return failed_; }
  bool alertOpen() const;
  // The last error printed, for the drivers' messages.
  const std::string& lastError() const { return lastError_; }

  // Commands that press keys: in real time they run on the thread that reads
  // the commands, since they wait for the app's main thread to take the keys.
  static bool pressesKeys(const std::string& command) {
    return command == "key" || command == "hold" || command == "media";
  }

  // Writes one line (safe from any thread: log lines arrive from every queue).
  void print(const std::string& line);

 private:
  using Args = std::vector<std::string>;
  using Handler = bool (Console::*)(const Args&);
  struct Command {
    Handler handler;
    const char* usage;
    bool whileAlertOpen;  // allowed while an alert is open
  };

  bool error(const std::string& why);
  bool dispatch(const Args& words);
  platform::sim::AlertAnswer runAlert(const platform::sim::AlertRecord& alert);
  static const std::map<std::string, Command>& commands();

  // One function per command (console_commands.cpp, console_views.cpp).
  bool help(const Args& args);
  bool wait(const Args& args);
  bool displays(const Args& args);
  bool devicesCommand(const Args& args);
  bool monitor(const Args& args);
  bool bus(const Args& args);
  bool defaults(const Args& args);
  bool systemSleep(const Args& args);
  bool systemWake(const Args& args);
  bool lock(const Args& args);
  bool unlock(const Args& args);
  bool screensaver(const Args& args);
  bool plug(const Args& args);
  bool unplug(const Args& args);
  bool alert(const Args& args);
  bool answer(const Args& args);
  bool shift(const Args& args);
  bool quit(const Args& args);
  // The keyboard and mouse (console_input.cpp).
  bool key(const Args& args);
  bool hold(const Args& args);
  bool media(const Args& args);
  bool mouse(const Args& args);
  bool shortcut(const Args& args);
  bool application(const Args& args);
  void letInputRun(double seconds);
  void printDeliveries(std::size_t firstDelivery);

  // Reads a display ID argument of a display the window server knows.
  std::optional<std::uint32_t> displayArgument(const std::string& text);

  std::ostream& out_;
  std::recursive_mutex outMutex_;
  bool virtual_ = false;
  bool echoLog_ = true;
  bool booted_ = false;
  // Read by the reader thread of a real-time run as well.
  std::atomic<bool> launched_{false};
  bool terminated_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> failed_{false};
  bool stopOnError_ = false;
  double bootTime_ = 0;
  std::string lastError_;
  LineSource modalSource_;
  std::function<void()> modalLineDone_;
  // The line that launched the app, until it is carried out.
  std::optional<std::string> pendingLine_;
  // The alert on screen and the button pressed, while it is open.
  mutable std::mutex alertMutex_;
  std::optional<platform::sim::AlertRecord> openAlert_;
  std::optional<int> pressed_;
};

}  // namespace orvane::console
