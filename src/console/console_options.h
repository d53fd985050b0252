// The command line of `orvane`.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"

namespace orvane::console {

// Where the program looks for things it was not told about.
struct ProgramPlaces {
  std::filesystem::path executable;  // the running program's own file (may be empty)
  std::filesystem::path sourceDir;   // the source tree it was built from (may be empty)
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
};

// Reads `orvane [--machine FILE] [--home DIR] [--virtual] [--script FILE]
// [--log on|off] [--help]`; empty, with `error` set, for anything else. `help`
// is set when the usage was asked for.
std::optional<ConsoleOptions> parseArguments(int argc, const char* const* argv, const ProgramPlaces& places,
                                             bool& help, std::string& error);

// The usage text.
std::string usage();

// machines/default.json next to the program (../../machines, ../machines) or in
// the source tree; the first that exists, else the source tree's path.
std::filesystem::path defaultMachinePath(const ProgramPlaces& places);
// $XDG_DATA_HOME/orvane/home, else ~/.local/share/orvane/home; empty when
// neither variable is set.
std::optional<std::filesystem::path> defaultHomePath(const ProgramPlaces& places);

}  // namespace orvane::console
