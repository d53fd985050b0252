// The command line of `orvane`.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "platform/core/result.h"

namespace orvane::console {

// Where the program looks for things it was not told about.
struct ProgramPlaces {
  std::filesystem::path executable;  // the running program's own file (may be empty)
  std::filesystem::path sourceDir;   // the source tree it was built from (may be empty)
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
};

// What a command line asks for: a run with its options, or the usage.
struct ProgramArguments {
  ConsoleOptions options;
  bool help = false;  // the usage was asked for; the options may then be incomplete
};

// Reads `orvane [--machine FILE] [--home DIR] [--virtual] [--script FILE]
// [--log on|off] [--help]`; refused, saying why, for anything else. A line
// that asks for the usage before anything refused asks for the usage.
platform::Result<ProgramArguments> parseArguments(int argc, const char* const* argv, const ProgramPlaces& places);

// The usage text.
std::string usage();

// machines/default.json next to the program (../../machines, ../machines) or in
// the source tree; the first that exists, else the source tree's path.
std::filesystem::path defaultMachinePath(const ProgramPlaces& places);
// $XDG_DATA_HOME/orvane/home, else ~/.local/share/orvane/home; empty when
// neither variable is set.
std::optional<std::filesystem::path> defaultHomePath(const ProgramPlaces& places);

}  // namespace orvane::console
