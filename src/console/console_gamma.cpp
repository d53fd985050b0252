// The console's look at a display's gamma transfer tables.
#include <algorithm>

#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/graphics.h"

namespace orvane::console {
namespace {

// Must stay at least 2, since the sample index divides by one less than it.
constexpr std::size_t kShownSamples = 16;

// The channel's name, its peak and 16 samples spread evenly from the first
// entry to the last.
std::string channelLine(const char* name, const std::vector<float>& table) {
  std::string line = std::string(name) + " peak=";
  // An empty table prints "-" for both parts, so max_element never runs on an empty range.
  if (table.empty()) return line + "- samples=-";
  line += fixed3(*std::max_element(table.begin(), table.end())) + " samples=";
  const std::size_t n = table.size();
  for (std::size_t i = 0; i < kShownSamples; ++i) {
    // Spreads the samples from first to last entry; with 256 entries, i=1 reads entry 17 and i=15
    // reads entry 255. A one-entry table repeats entry 0 sixteen times.
    const std::size_t index = n < 2 ? 0 : i * (n - 1) / (kShownSamples - 1);
    if (i) line += ",";
    line += fixed3(table[index]);
  }
  return line;
}

bool gamma(Console& console, const Args& args) {
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  auto state = platform::sim::displayState(*display);
  // A display the argument names can still have no simulated state.
  if (!state) return console.error(Console::noDisplayText(args[0]));
  console.print(channelLine("red", state->gamma.red));
  console.print(channelLine("green", state->gamma.green));
  console.print(channelLine("blue", state->gamma.blue));
  return true;
}

}  // namespace

const std::vector<Command>& gammaCommands() {
  // The counts 1, 1 require exactly one argument, which is why gamma can read args[0] unchecked.
  static const std::vector<Command> part = {
      {"gamma", "ID", "a display's gamma tables (16 samples a channel and the peak)", gamma, NeedsApp::yes,
       WhileAlertOpen::allowed, 1, 1},
  };
  return part;
}

}  // namespace orvane::console
