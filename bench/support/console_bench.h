// What the benchmarks that drive the console share: the console on the
// default machine (or that machine grown to more displays), on the virtual
// clock, with a fresh home folder and the app's log kept out of what it prints.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "console/console.h"
#include "platform/sim/temporary_folder.h"

namespace orvane_bench {

inline std::string defaultMachinePath() { return std::string(ORVANE_SOURCE_DIR) + "/machines/default.json"; }

// The default machine with more external monitors, `displays` in all: copies
// of its 27-inch DDC/CI monitor, each of its own name, identity and serial,
// placed by the window server. Written to `path`; false when it cannot be.
inline bool writeMachineWithDisplays(int displays, const std::filesystem::path& path) {
  std::ifstream in(defaultMachinePath());
  auto machine = nlohmann::json::parse(in, nullptr, false);
  if (machine.is_discarded()) return false;
  auto& list = machine["displays"];
  nlohmann::json monitor;
  for (const auto& display : list)
    if (display.value("name", "") == "norvik27") monitor = display;
  if (monitor.is_null()) return false;
  monitor.erase("origin");
  monitor.erase("edid");
  for (int i = 0; static_cast<int>(list.size()) < displays; ++i) {
    auto copy = monitor;
    char uuid[40];
    std::snprintf(uuid, sizeof uuid, "9C2B6A61-0F3C-4E5A-8D21-%012X", 0x100 + i);
    copy["name"] = "extra" + std::to_string(i);
    copy["displayID"] = 100 + i;
    copy["serial"] = 1000 + i;
    copy["uuid"] = uuid;
    list.push_back(std::move(copy));
  }
  std::ofstream out(path);
  out << machine.dump();
  return static_cast<bool>(out);
}

struct BenchConsole {
  // A console whose home is the folder `homeName` under the temporary folder.
  explicit BenchConsole(const std::string& homeName)
      : home(platform::sim::processFolder(homeName)), homeName_(homeName), console(out) {}
  // Boots the machine (the default one unless another description is given)
  // in a fresh home and lets the app's first reconfiguration pass run;
  // refused, saying why, when it does not boot.
  // `prepareHome`, when given, lays out the fresh home before the boot.
  platform::Result<void> boot(const std::filesystem::path& machine = defaultMachinePath(),
                              const std::function<void(const std::filesystem::path&)>& prepareHome = {}) {
    std::filesystem::remove_all(home);
    if (prepareHome) prepareHome(home);
    orvane::console::ConsoleOptions options;
    options.machine = machine;
    options.home = home;
    options.virtualClock = true;
    options.echoLog = false;
    if (auto booted = console.boot(options); !booted) return booted;
    console.execute("wait 1.1");
    return {};
  }
  // Boots the default machine grown to `displays` displays (see
  // writeMachineWithDisplays), its description written to a folder of this
  // process; refused, saying why, when it cannot be written or does not boot.
  platform::Result<void> bootWithDisplays(int displays) {
    const auto machine = platform::sim::processFolder(homeName_ + "-machine") / "machine.json";
    if (!writeMachineWithDisplays(displays, machine))
      return platform::failure("the machine description could not be written to " + machine.string());
    return boot(machine);
  }
  // Ends the app and removes the home folder.
  void end() {
    console.terminate();
    std::filesystem::remove_all(home);
  }

  std::filesystem::path home;

 private:
  std::string homeName_;

 public:
  std::ostringstream out;  // what the console printed
  orvane::console::Console console;
};

}  // namespace orvane_bench
