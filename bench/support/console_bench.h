// What the benchmarks that drive the console share: the console on the
// default machine, on the virtual clock, with a fresh home folder and the
// app's log kept out of what it prints.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>

#include "console/console.h"
#include "platform/sim/temporary_folder.h"

namespace orvane_bench {

struct BenchConsole {
  // A console whose home is the folder `homeName` under the temporary folder.
  explicit BenchConsole(const std::string& homeName)
      : home(platform::sim::processFolder(homeName)), console(out) {}
  // Boots the default machine in a fresh home and lets the app's first
  // reconfiguration pass run; refused, saying why, when it does not boot.
  platform::Result<void> boot() {
    std::filesystem::remove_all(home);
    orvane::console::ConsoleOptions options;
    options.machine = std::string(ORVANE_SOURCE_DIR) + "/machines/default.json";
    options.home = home;
    options.virtualClock = true;
    options.echoLog = false;
    if (auto booted = console.boot(options); !booted) return booted;
    console.execute("wait 1.1");
    return {};
  }
  // Ends the app and removes the home folder.
  void end() {
    console.terminate();
    std::filesystem::remove_all(home);
  }

  std::filesystem::path home;
  std::ostringstream out;  // what the console printed
  orvane::console::Console console;
};

}  // namespace orvane_bench
