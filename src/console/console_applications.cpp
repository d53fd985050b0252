// Other applications of the simulated Mac: one launches, comes to the front
// or quits, as the workspace announces it to the app.
#include "console/command_table.h"
#include "console/console.h"
#include "platform/sim/services.h"
#include "platform/system/workspace.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// The process of the running application `bundle`, if it runs.
std::optional<int> runningProcess(const std::string& bundle) {
  for (const auto& running : platform::runningApplications())
    if (running->bundleIdentifier == bundle) return running->processIdentifier;
  return std::nullopt;
}

// Answers what the workspace has now: whether the application runs (and as
// which process) and whether it is the one at the front.
bool application(Console& console, const Args& args) {
  const std::string& bundle = args[1];
  bool (*change)(const std::string&) = nullptr;
  if (args[0] == "launch")
    change = sim::launchApplication;
  else if (args[0] == "activate")
    change = sim::activateApplication;
  else if (args[0] == "quit")
    change = sim::terminateApplication;
  else
    return console.usageError("app");
  const auto answer = console.beginReadBack([bundle] {
    const auto process = runningProcess(bundle);
    if (!process) return bundle + " is not running";
    return bundle + " is running as process " + std::to_string(*process) +
           (sim::frontApplication() == bundle ? ", at the front" : "");
  });
  if (!change(bundle))
    return console.error(args[0] == "launch" ? bundle + " is running already" : bundle + " is not running");
  console.settle();
  console.finishAnswer(answer);
  return true;
}

}  // namespace

const std::vector<Command>& applicationCommands() {
  static const std::vector<Command> part = {
      {"app", "launch|activate|quit BUNDLEID",
       "another application launches, comes to the front or quits; answers whether it runs then",
       application, NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
  };
  return part;
}

}  // namespace orvane::console
