// Fuzz target: lines of a console script, carried out by a console running the
// app on the default machine on the virtual clock. The app keeps running
// between inputs, so later lines meet the state earlier ones left.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/temporary_folder.h"
#include "support/test_paths.h"

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

std::ostream& nullOut() {
  static NullBuffer buffer;
  static std::ostream out(&buffer);
  return out;
}

orvane::console::Console* gConsole = nullptr;

// The app goes before the platform it runs on: a static object of the app
// left for the end of the program would be destroyed after the platform's
// executor and reach into it.
void endConsole() {
  delete gConsole;
  gConsole = nullptr;
}

orvane::console::Console& console() {
  if (gConsole) return *gConsole;
  auto* made = new orvane::console::Console(nullOut());
  orvane::console::ConsoleOptions options;
  options.machine = std::filesystem::path(ORVANE_SOURCE_DIR) / "machines" / "default.json";
  options.home = platform::sim::processFolder("orvane-fuzz-console") / "home";
  options.virtualClock = true;
  options.echoLog = false;
  if (const auto booted = made->boot(options); !booted) {
    std::cerr << "fuzz: " << booted.error() << "\n";
    std::abort();
  }
  made->launch();
  gConsole = made;
  // libFuzzer ends its runs with exit(): an exit handler registered after the
  // platform's objects were made runs before they are destroyed. The driver
  // of fuzz_driver.cpp calls the end itself, before it returns.
  std::atexit(endConsole);
  return *gConsole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& c = console();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (int n = 0; n < 8 && std::getline(in, line); ++n) {
    const auto words = orvane::console::splitCommand(line).valueOr(orvane::console::Args{});
    // Ending the app, writing pictures and letting hours pass are not parsing:
    // those lines are left out so that the run stays short and repeatable.
    if (!words.empty() && (words[0] == "quit" || words[0] == "snapshot")) continue;
    if (!words.empty() && words[0] == "wait") {
      auto seconds = words.size() == 2 ? orvane::console::parseSeconds(words[1]) : std::nullopt;
      if (seconds && *seconds > 10) continue;
    }
    c.execute(line);
  }
  return 0;
}

extern "C" void FuzzTargetEnd() { endConsole(); }
