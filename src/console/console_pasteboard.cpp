// The console's hands on the general pasteboard: the person copies a text
// (as from another application) or empties it.
#include "console/command_table.h"
#include "console/console.h"
#include "platform/widgets/pasteboard.h"

namespace orvane::console {
namespace {

bool pasteboard(Console& console, const Args& args) {
  auto& general = platform::Pasteboard::general();
  general.clearContents();
  if (args.size() == 1 && args[0] == "none") {
    console.print("pasteboard empty");
    return true;
  }
  std::string text;
  for (const auto& word : args) text += (text.empty() ? "" : " ") + word;
  general.setString(text);
  console.print("pasteboard holds " + std::to_string(text.size()) + " characters");
  return true;
}

}  // namespace

const std::vector<Command>& pasteboardCommands() {
  static const std::vector<Command> part = {
      {"pasteboard", "TEXT|none",
       "copy TEXT to the general pasteboard (as another application would), or empty it with none", pasteboard,
       NeedsApp::no, WhileAlertOpen::allowed, 1, kManyArguments},
  };
  return part;
}

}  // namespace orvane::console
