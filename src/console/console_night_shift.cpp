// The console's look at night shift and true tone as the system has them.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/graphics.h"

namespace orvane::console {
namespace {

// Reads the simulated system's state once and prints two lines, night shift first and then true
// tone. Each line says unsupported in place of its values when its own support flag is off.
bool nightShift(Console& console, const Args&) {
  const auto state = platform::sim::nightShiftState();
  if (!state.supported) {
    console.print("nightshift unsupported");
  } else {
    console.print("nightshift strength=" + fixed3(state.strength) + " enabled=" + (state.enabled ? "yes" : "no"));
  }
  // True tone's availability is printed apart from whether it is enabled, so a line can read
  // "enabled=yes available=no".
  if (!state.trueToneSupported)
    console.print("truetone unsupported");
  else
    console.print(std::string("truetone enabled=") + (state.trueToneEnabled ? "yes" : "no") +
                  " available=" + (state.trueToneAvailable ? "yes" : "no"));
  return true;
}

}  // namespace

const std::vector<Command>& nightShiftCommands() {
  // The closing 0, 0 bound the argument count, so nightshift takes no arguments.
  static const std::vector<Command> part = {
      {"nightshift", "", "night shift's strength and state, and true tone's", nightShift, NeedsApp::yes,
       WhileAlertOpen::allowed, 0, 0},
  };
  return part;
}

}  // namespace orvane::console
