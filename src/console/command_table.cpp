/*
 * Builds the console's list of commands once, by joining the lists of each part in a fixed order,
 * and groups command names into areas for help. A typed name is resolved by exact match; failing
 * that, the closest command by edit distance within a tolerance from slipOf is offered as a
 * suggestion in the text for an unknown command.
 */
#include "console/command_table.h"

#include <algorithm>

#include "console/console_text.h"

namespace orvane::console {

// Help line: the name, the argument text after a blank when there is any, then ": " and the help
// text.
std::string Command::usage() const {
  std::string text(name);
  if (!arguments.empty()) text += " " + std::string(arguments);
  return text + ": " + std::string(help);
}

// Same start as usage but without the help text, for reporting a wrong call.
std::string Command::usageLine() const {
  std::string text = "usage: " + std::string(name);
  if (!arguments.empty()) text += " " + std::string(arguments);
  return text;
}

const std::vector<Command>& commandTable() {
  static const std::vector<Command> table = [] {
    std::vector<Command> all;
    // One part a line, in the order help lists them.
    for (const auto* part : {
             &sessionCommands(),
             &diagnosticCommands(),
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
             &keyCommands(),
             &mediaKeyCommands(),
             &pointerCommands(),
             &shortcutCommands(),
             &applicationCommands(),
             &osdCommands(),
             &virtualCommands(),
             &dummyCommands(),
         })
      all.insert(all.end(), part->begin(), part->end());
    // The order of parts decides both the help order and which of two commands with the same name
    // findCommand returns.
    return all;
  }();
  return table;
}

const std::vector<CommandArea>& commandAreas() {
  static const std::vector<CommandArea> areas = {
      {"console", {"help", "info", "state", "wait", "quit"}},
      {"displays",
       {"displays", "devices", "modes", "sliders", "slide", "scroll", "gamma", "nightshift", "protections",
        "overrides", "mirror", "main", "move", "angle", "transactions", "plug", "unplug", "dummies", "virtuals",
        "streams", "frame"}},
      {"monitors", {"monitor", "bus"}},
      {"input", {"key", "hold", "media", "mouse", "shortcut", "shift", "pasteboard"}},
      {"windows and menus",
       {"windows", "menu", "click", "press", "type", "choose", "action", "alert", "answer", "osd", "snapshot"}},
      {"settings", {"settings", "defaults"}},
      {"system events", {"sleep", "wake", "lock", "unlock", "screensaver", "reopen", "app", "trust"}},
  };
  return areas;
}

const Command* findCommand(std::string_view name) {
  for (const auto& command : commandTable())
    if (command.name == name) return &command;
  return nullptr;
}

const Command* nearestCommand(std::string_view name) {
  const Command* nearest = nullptr;
  // The bound starts one above slipOf(name), so only commands within that distance qualify: if
  // slipOf gives 2, a command at distance 2 is a candidate and one at 3 is not. The strict
  // comparison keeps the earliest command among equal distances.
  std::size_t best = slipOf(name) + 1;
  for (const auto& command : commandTable())
    if (const std::size_t d = editDistance(name, command.name); d < best) {
      best = d;
      nearest = &command;
    }
  return nearest;
}

std::string unknownCommandText(std::string_view name) {
  const std::string unknown = "unknown command " + quotedText(name);
  const Command* nearest = nearestCommand(name);
  // No command lies close enough, so only help is pointed to.
  if (!nearest) return unknown + " (try help)";
  return unknown + " (did you mean " + std::string(nearest->name) + "? try help)";
}

}  // namespace orvane::console
