// The console's commands about the session itself: help, the open alert and
// its buttons, and quitting.
#include <algorithm>

#include "console/console.h"
#include "console/console_text.h"
#include "platform/core/paths.h"
#include "platform/sim/widgets.h"

namespace orvane::console {
namespace {

// The commands by area, each under its area's title, in the table's order
// within it; a command no area lists comes last, under "other". With a
// command's name, that command's line.
bool help(Console& console, const Args& args) {
  if (!args.empty()) {
    const Command* command = findCommand(args[0]);
    if (!command) {
      const Command* nearest = nearestCommand(args[0]);
      return console.error("no command " + quotedText(args[0]) + " (" +
                           (nearest ? "did you mean " + std::string(nearest->name) + "? " : std::string()) +
                           "help lists them)");
    }
    console.print(command->usage());
    return true;
  }
  std::vector<std::string_view> listed;
  for (const auto& area : commandAreas()) {
    console.print(std::string(area.title) + ":");
    for (const auto& command : commandTable())
      if (std::find(area.commands.begin(), area.commands.end(), command.name) != area.commands.end()) {
        console.print("  " + command.usage());
        listed.push_back(command.name);
      }
  }
  bool other = false;
  for (const auto& command : commandTable()) {
    if (std::find(listed.begin(), listed.end(), command.name) != listed.end()) continue;
    if (!other) console.print("other:");
    other = true;
    console.print("  " + command.usage());
  }
  std::string hint = Console::firstPassHint();
  hint[0] = 'T';
  console.print(hint + ".");
  console.print("Points (mouse, windows, osd) are in the coordinates displays prints: origin at the main display's "
                "top-left corner, y down.");
  console.print("Paths in open and save panels are paths of the simulated Mac, under the home's root/ folder.");
  console.print("@launch COMMAND: (before the app launches) carry out COMMAND first; # starts a comment");
  return true;
}

bool alert(Console& console, const Args&) {
  auto open = console.openAlert();
  if (!open) {
    console.print("no alert");
    return true;
  }
  std::string line = "alert " + quotedText(open->messageText) + " " + quotedText(open->informativeText) + " buttons:";
  for (auto& b : open->buttons) line += " " + quotedText(b);
  // The fields `answer N TEXT ...` fills, by identifier (or position) and what they hold now.
  std::string fields;
  for (std::size_t i = 0; i < open->accessory.size(); ++i)
    if (auto& item = open->accessory[i]; item.editable)
      fields += " " + item.identifier.value_or("#" + std::to_string(i)) + "=" + quotedText(item.text);
  if (!fields.empty()) line += " fields:" + fields;
  console.print(line);
  return true;
}

bool answer(Console& console, const Args& args) {
  auto open = console.openAlert();
  if (!open) return console.error("no alert is open");
  const auto count = open->buttons.size();
  auto n = parseUnsigned(args[0], count);
  if (!n || *n == 0)
    return console.error("\"" + args[0] + "\" is not a button of the alert (1 to " + std::to_string(count) + ")");
  const auto fields = std::count_if(open->accessory.begin(), open->accessory.end(), [](auto& i) { return i.editable; });
  std::vector<std::string> texts(args.begin() + 1, args.end());
  if (static_cast<std::ptrdiff_t>(texts.size()) > fields)
    return console.error("the alert has " + std::to_string(fields) + " field" + (fields == 1 ? "" : "s") +
                         " to fill, not " + std::to_string(texts.size()));
  for (const auto& text : texts)
    if (auto why = platform::sim::whyNotTypeable(text)) return console.error(*why);
  // The texts go in as the keyboard decodes them; the line echoes what the fields received.
  for (auto& text : texts) text = platform::sim::typedText(text);
  // One line: the button, what the texts went into, what closed, then what
  // the app did next (printed once it has: see Console::beginAlertAnswer). A
  // path typed into an open or save panel is a path of the simulated Mac:
  // the line says where in the home folder that is.
  const std::string name = console.openAlertName().value_or("alert");
  std::string words = "answered " + quotedText(open->buttons[*n - 1]);
  const auto panel = console.openPanelKind();
  if (!panel && !texts.empty()) {
    std::string typed;
    for (auto& text : texts) typed += (typed.empty() ? "" : ", ") + quotedText(text);
    words += " with " + typed;
  }
  words += ": " + name + " closed";
  if (panel && *n == 1 && !texts.empty() && !texts.front().empty())
    words += "; path " + quotedText(texts.front()) + " is " + platform::hostPath(texts.front()).string();
  console.beginAlertAnswer(std::move(words));
  console.pressAlertButton(static_cast<int>(*n) - 1, std::move(texts));
  return true;
}

bool quit(Console& console, const Args&) {
  console.requestQuit();
  return true;
}

}  // namespace

const std::vector<Command>& sessionCommands() {
  static const std::vector<Command> part = {
      {"help", "[COMMAND]", "the commands, or one command's line", help, NeedsApp::no, WhileAlertOpen::refused, 0, 1},
      {"alert", "", "the alert that is open", alert, NeedsApp::yes, WhileAlertOpen::allowed, 0, 0},
      {"answer", "N [TEXT ...]",
       "fill the open alert's fields with the texts in order, then press its button N (1 is the first); answers "
       "the button, what closed and what opened; an open or save panel's field is a path of the simulated Mac "
       "(/Users/Shared/x.bin), which lies under the home's root/ folder: answer prints where",
       answer, NeedsApp::yes, WhileAlertOpen::allowed, 1, kManyArguments},
      {"quit", "",
       "end the app and the console (the app's own Quit does too, and says so); an open alert or panel closes "
       "with no button pressed",
       quit, NeedsApp::yes, WhileAlertOpen::allowed, 0, 0},
  };
  return part;
}

}  // namespace orvane::console
