// Fuzz target: lines of a console script, carried out by a console running the
// app on the default machine on the virtual clock. The app keeps running
// between inputs, so later lines meet the state earlier ones left.
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/console_text.h"
#include "support/test_paths.h"

namespace {

class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
};

orvane::console::Console& console() {
  static NullBuffer buffer;
  static std::ostream out(&buffer);
  static orvane::console::Console* c = [] {
    auto* made = new orvane::console::Console(out);
    orvane::console::ConsoleOptions options;
    options.machine = std::filesystem::path(ORVANE_SOURCE_DIR) / "machines" / "default.json";
    options.home = std::filesystem::temp_directory_path() / "orvane-fuzz-console" / "home";
    options.virtualClock = true;
    options.echoLog = false;
    std::string error;
    if (!made->boot(options, error)) {
      std::cerr << "fuzz: " << error << "\n";
      std::abort();
    }
    made->launch();
    return made;
  }();
  return *c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& c = console();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string line;
  for (int n = 0; n < 8 && std::getline(in, line); ++n) {
    const auto words = orvane::console::splitCommand(line);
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
