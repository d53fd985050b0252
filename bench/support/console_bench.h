// What the console benchmarks share: the console on the default machine, on
// the virtual clock, with the app's log not echoed, through the app's first
// pass; and the end of the run.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "console/console.h"

namespace orvane_bench {

class DefaultConsole {
 public:
  // Boots machines/default.json with a fresh home folder of that name under
  // the temporary folder, and lets the app through its first pass.
  explicit DefaultConsole(const std::string& homeName)
      : home_(std::filesystem::temp_directory_path() / homeName), console_(out_) {
    std::filesystem::remove_all(home_);
    orvane::console::ConsoleOptions options;
    options.machine = std::string(ORVANE_SOURCE_DIR) + "/machines/default.json";
    options.home = home_;
    options.virtualClock = true;
    options.echoLog = false;
    booted_ = console_.boot(options, error_);
    if (booted_) console_.execute("wait 1.1");
  }
  // The app ends through its termination pass; the home folder goes.
  ~DefaultConsole() {
    if (booted_) console_.terminate();
    std::filesystem::remove_all(home_);
  }
  DefaultConsole(const DefaultConsole&) = delete;
  DefaultConsole& operator=(const DefaultConsole&) = delete;

  bool booted() const { return booted_; }
  // Why the machine did not boot.
  const std::string& error() const { return error_; }
  orvane::console::Console& console() { return console_; }
  // What the console printed (the caller empties it as it needs).
  std::ostringstream& out() { return out_; }

 private:
  std::filesystem::path home_;
  std::ostringstream out_;
  orvane::console::Console console_;
  std::string error_;
  bool booted_ = false;
};

}  // namespace orvane_bench
