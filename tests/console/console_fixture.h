// The console on a fresh simulated Mac booted from a machine description, on
// the virtual clock, with everything it prints captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/command_table.h"
#include "console/console.h"
#include "platform/sim/executor.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "support/results.h"

namespace orvane_test {

inline std::string defaultMachine() { return std::string(ORVANE_SOURCE_DIR) + "/machines/default.json"; }

// Lines of `text` (without their newlines).
inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (auto& l : lines)
    if (l.starts_with(prefix)) out.push_back(l);
  return out;
}

inline bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// What a refused command prints: its error, then its usage line (unless the
// error already is that line: the wrong number of words).
inline std::vector<std::string> refusal(const std::string& command, const std::string& why) {
  const std::string name = command.substr(0, command.find(' '));
  const auto* entry = orvane::console::findCommand(name);
  if (!entry || why.starts_with("usage: ")) return {"error: " + why};
  return {"error: " + why, entry->usageLine()};
}

// What the console says of a name that is no key's: every name it takes.
inline std::string noKeyNamed(const std::string& name) {
  return "no key named \"" + name +
         "\" (key takes F1 to F20, a to z, 0 to 9, Return, Tab, Space, Delete, Escape, Left, Right, Down, Up, or "
         "codeN for the key of virtual key code N up to 255)";
}

// What the console says of a display ID the default machine does not have.
inline std::string noDefaultDisplay(const std::string& id) {
  return "no display " + id + " (the displays are 1, 2, 3 and 4)";
}

// Whether a line is one a change of the arrangement adds to an answer: where
// a display it moved is now ("display 2 is at -3840,0", "display 3 mirrors
// display 2", "display 3 is gone").
inline bool isPlaceLine(const std::string& line) {
  static const std::regex place(R"(^display [0-9]+ (is at -?[0-9.]+,-?[0-9.]+|mirrors display [0-9]+|is gone)$)");
  return std::regex_match(line, place);
}

// Whether a press, click, choose, type or action was carried out: its one line of
// answer, followed (for a press in a window) only by the banner and rows it
// changed, and by where each display it moved is now.
inline ::testing::AssertionResult carriedOut(const std::vector<std::string>& lines) {
  const bool rowsOnly = std::all_of(lines.begin() + (lines.empty() ? 0 : 1), lines.end(), [](const std::string& line) {
    return line.starts_with("row ") || line.starts_with("banner ") || isPlaceLine(line);
  });
  if (!lines.empty() && rowsOnly)
    for (const char* verb : {"pressed ", "clicked ", "chose ", "typed ", "sent "})
      if (lines[0].starts_with(verb)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "printed " << ::testing::PrintToString(lines);
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { boot(defaultMachine()); }
  void TearDown() override {
    console_.reset();
    platform::sim::useVirtualClock();
  }

  // Boots `machine` with its home in the folder `homeName` of the test's own
  // folder (a name not used before: a clean home).
  void boot(const std::string& machine, bool echoLog = true, const std::string& homeName = "home") {
    console_ = std::make_unique<orvane::console::Console>(out_);
    orvane::console::ConsoleOptions options;
    options.machine = machine;
    options.home = home_.path() / homeName;
    options.virtualClock = true;
    options.echoLog = echoLog;
    ASSERT_TRUE(orvane_test::succeeded(console_->boot(options)));
  }

  orvane::console::Console& console() { return *console_; }

  // Runs a whole script as `orvane --virtual --script` would; answers the exit status.
  int runScript(const std::string& script, bool stopOnError = false) {
    std::istringstream in(script);
    console_->setStopOnError(stopOnError);
    return console_->runVirtual([&in]() -> std::optional<std::string> {
      std::string line;
      if (!std::getline(in, line)) return std::nullopt;
      return line;
    });
  }

  // Carries out one command; answers what it printed.
  std::vector<std::string> step(const std::string& line) {
    const auto before = out_.str().size();
    console_->execute(line);
    return splitLines(out_.str().substr(before));
  }

  std::vector<std::string> output() const { return splitLines(out_.str()); }

  TempDir home_;
  std::ostringstream out_;
  std::unique_ptr<orvane::console::Console> console_;
};

// The default machine with the app through its first pass, the log not echoed.
class FirstPassConsoleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    boot(defaultMachine(), /*echoLog=*/false);
    ASSERT_TRUE(step("wait 1.1").empty());
  }
};

}  // namespace orvane_test
