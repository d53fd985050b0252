/*
 * Turns orvane's command line into console options and fills in the machine file and home folder
 * it was not given from ProgramPlaces. parseArguments reads the arguments left to right and stops
 * at the first unknown or incomplete one. After the loop it resolves the missing paths through
 * defaultMachinePath and defaultHomePath. A --help that comes before a refusal turns that refusal
 * into a request for the usage text.
 */
#include "console/console_options.h"

namespace orvane::console {

std::string usage() {
  return "usage: orvane [--machine FILE] [--home DIR] [--virtual] [--script FILE] [--log on|off]\n"
         "  --machine FILE  the machine description (default machines/default.json)\n"
         "  --home DIR      the simulated home folder (default ~/.local/share/orvane/home); a run holds it\n"
         "                  with its run.lock, and one that cannot (another run holds it, run.lock is a\n"
         "                  link or no file, or no lock can be taken there) ends at once, writing nothing\n"
         "  --virtual       run on the virtual clock: time moves only with wait\n"
         "  --script FILE   read commands from FILE, then end\n"
         "  --log on|off    print the app's log lines (default on)\n";
}

// Tries two folders, then one folder, above the executable's folder, then the source tree.
// Example: /opt/o/build/bin/orvane is checked first against /opt/o/machines/default.json.
std::filesystem::path defaultMachinePath(const ProgramPlaces& places) {
  const std::filesystem::path relative = std::filesystem::path("machines") / "default.json";
  std::vector<std::filesystem::path> candidates;
  if (!places.executable.empty()) {
    auto dir = places.executable.parent_path();
    candidates.push_back(dir / ".." / ".." / relative);
    candidates.push_back(dir / ".." / relative);
  }
  if (!places.sourceDir.empty()) candidates.push_back(places.sourceDir / relative);
  for (auto& c : candidates) {
    std::error_code ec;
    // An error from is_regular_file counts as not found and moves on to the next candidate; the
    // first match is returned normalized.
    if (std::filesystem::is_regular_file(c, ec)) return c.lexically_normal();
  }
  // When no candidate exists, the path is returned without a check. It is relative to the working
  // folder when there is no source tree.
  return places.sourceDir.empty() ? relative : (places.sourceDir / relative);
}

std::optional<std::filesystem::path> defaultHomePath(const ProgramPlaces& places) {
  std::filesystem::path data;
  // XDG_DATA_HOME counts only when it is set, non-empty and absolute. A relative value falls back
  // to HOME as if it were unset.
  if (places.xdgDataHome && !places.xdgDataHome->empty() && std::filesystem::path(*places.xdgDataHome).is_absolute())
    data = *places.xdgDataHome;
  else if (places.home && !places.home->empty())
    data = std::filesystem::path(*places.home) / ".local" / "share";
  else
    return std::nullopt;
  return data / "orvane" / "home";
}

platform::Result<ProgramArguments> parseArguments(int argc, const char* const* argv, const ProgramPlaces& places) {
  ProgramArguments asked;
  ConsoleOptions& options = asked.options;
  // The usage asked for before a refusal is what the line asks for.
  auto refuse = [&](std::string why) -> platform::Result<ProgramArguments> {
    // asked.help is read when the refusal happens, so only a --help earlier on the line rescues
    // it: `orvane --bogus --help` is still refused.
    if (asked.help) return asked;
    return platform::failure(std::move(why));
  };
  std::optional<std::filesystem::path> machine, home;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      asked.help = true;
    } else if (arg == "--virtual") {
      options.virtualClock = true;
    } else if (arg == "--machine" || arg == "--home" || arg == "--script" || arg == "--log") {
      // The option's value: the next argument, which is not empty.
      if (i + 1 >= argc || *argv[i + 1] == '\0') return refuse(arg + " needs a value");
      // The ++i consumes the value so that the loop does not read it as an argument. A repeated
      // option keeps its last value.
      const std::string v = argv[++i];
      if (arg == "--machine") {
        machine = v;
      } else if (arg == "--home") {
        home = v;
      } else if (arg == "--script") {
        options.script = v;
      } else {
        if (v != "on" && v != "off") return refuse("--log takes on or off, not \"" + v + "\"");
        options.echoLog = v == "on";
      }
    } else {
      return refuse("unknown argument \"" + arg + "\"");
    }
  }
  // Defaults are resolved even when --help was given. A missing home folder is refused only when
  // help was not asked for.
  options.machine = machine ? *machine : defaultMachinePath(places);
  if (home) {
    options.home = *home;
  } else if (auto fallback = defaultHomePath(places)) {
    options.home = *fallback;
  } else {
    return refuse("no home folder: set HOME or XDG_DATA_HOME, or pass --home DIR");
  }
  return asked;
}

}  // namespace orvane::console
