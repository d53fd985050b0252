#include "console/command_table.h"

namespace orvane::console {

std::string Command::usage() const {
  std::string text(name);
  if (!arguments.empty()) text += " " + std::string(arguments);
  return text + ": " + std::string(help);
}

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = [] {
    std::vector<Command> all;
    // One part a line, in the order help lists them.
    for (const auto* part : {
             &sessionCommands(),
             &viewCommands(),
             &gammaCommands(),
             &nightShiftCommands(),
             &modeCommands(),
             &protectionCommands(),
             &overrideCommands(),
             &pasteboardCommands(),
             &actionCommands(),
             &widgetCommands(),
             &settingsCommands(),
             &sliderCommands(),
             &arrangementCommands(),
             &pictureCommands(),
             &inputCommands(),
             &osdCommands(),
             &virtualCommands(),
             &dummyCommands(),
         })
      all.insert(all.end(), part->begin(), part->end());
    return all;
  }();
  return table;
}

const Command* findCommand(std::string_view name) {
  for (const auto& command : commandTable())
    if (command.name == name) return &command;
  return nullptr;
}

}  // namespace orvane::console
