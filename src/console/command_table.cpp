#include "console/command_table.h"

#include <algorithm>

#include "console/console_text.h"

namespace orvane::console {

std::string Command::usage() const {
  std::string text(name);
  if (!arguments.empty()) text += " " + std::string(arguments);
  return text + ": " + std::string(help);
}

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

namespace {

// How many letters must be added, removed or changed to make `a` into `b`.
std::size_t editDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

const Command* nearestCommand(std::string_view name) {
  // A slip: one letter for a short word, one for every three letters of a longer one.
  const std::size_t slip = std::max<std::size_t>(1, name.size() / 3);
  const Command* nearest = nullptr;
  std::size_t best = slip + 1;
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
  if (!nearest) return unknown + " (try help)";
  return unknown + " (did you mean " + std::string(nearest->name) + "? try help)";
}

}  // namespace orvane::console
