// The console's command table: every command is one entry (its name, its
// arguments, its help text, its handler, whether it needs the app, and whether
// it may run while an alert is open). Parsing (the argument count), the help
// text and dispatch all come from it.
//
// Each area of the console (console_views.cpp, console_commands.cpp, ...)
// holds its own part of the table beside the handlers; a new command is one
// entry there plus its handler.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::console {

class Console;

using Args = std::vector<std::string>;
// Carries out a command whose argument count the table has checked; false
// after printing an error (Console::error).
using CommandHandler = bool (*)(Console& console, const Args& args);

// Whether the command is something the person does to the running app: the
// first such command launches the app (unless @launch runs it before).
enum class NeedsApp { no, yes };
// Whether the command may run while a modal alert is open.
enum class WhileAlertOpen { refused, allowed };

// The most words a command that joins its arguments into one text takes.
constexpr std::size_t kManyArguments = 64;

struct Command {
  std::string_view name;
  // The arguments as help shows them ("ID [N]"); empty for none. Optional
  // ones are in brackets.
  std::string_view arguments;
  std::string_view help;
  CommandHandler handler = nullptr;
  NeedsApp needsApp = NeedsApp::yes;
  WhileAlertOpen whileAlertOpen = WhileAlertOpen::refused;
  std::size_t minArguments = 0;
  std::size_t maxArguments = 0;

  // "wait SECONDS: let time pass".
  std::string usage() const;
  // "usage: wait SECONDS": what a refused command prints after its error.
  std::string usageLine() const;
};

// The whole table, in the order help lists it within each area.
const std::vector<Command>& commandTable();

// The areas help groups the commands by, in its order, each with the names of
// its commands ("displays", "monitors", "input", "windows and menus",
// "settings", "system events", and the console's own commands first).
struct CommandArea {
  std::string_view title;
  std::vector<std::string_view> commands;
};
const std::vector<CommandArea>& commandAreas();
// The entry named `name`, or null.
const Command* findCommand(std::string_view name);
// The command a slip of one or two letters away from `name`, or null.
const Command* nearestCommand(std::string_view name);
// What the console says of a word that names no command: `unknown command
// "slid" (did you mean slide? try help)`, naming the command a slip of one
// or two letters away when there is one.
std::string unknownCommandText(std::string_view name);

// The parts of the table, one per area of the console.
const std::vector<Command>& sessionCommands();  // console_session.cpp
const std::vector<Command>& viewCommands();     // console_views.cpp
const std::vector<Command>& gammaCommands();    // console_gamma.cpp
const std::vector<Command>& nightShiftCommands();  // console_night_shift.cpp
const std::vector<Command>& modeCommands();     // console_modes.cpp
const std::vector<Command>& protectionCommands();  // console_protections.cpp
const std::vector<Command>& overrideCommands();    // console_overrides.cpp
const std::vector<Command>& pasteboardCommands();  // console_pasteboard.cpp
const std::vector<Command>& actionCommands();   // console_commands.cpp
const std::vector<Command>& widgetCommands();   // console_widgets.cpp
const std::vector<Command>& sliderCommands();   // console_sliders.cpp
const std::vector<Command>& arrangementCommands();  // console_arrangement.cpp
const std::vector<Command>& pictureCommands();      // console_pictures.cpp
const std::vector<Command>& keyCommands();      // console_keys.cpp
const std::vector<Command>& mediaKeyCommands(); // console_media_keys.cpp
const std::vector<Command>& pointerCommands();  // console_pointer.cpp
const std::vector<Command>& shortcutCommands(); // console_shortcuts.cpp
const std::vector<Command>& applicationCommands();  // console_applications.cpp
const std::vector<Command>& osdCommands();      // console_osd.cpp
const std::vector<Command>& virtualCommands();  // console_virtuals.cpp
const std::vector<Command>& dummyCommands();    // console_dummies.cpp
const std::vector<Command>& settingsCommands(); // console_settings.cpp
const std::vector<Command>& diagnosticCommands();  // console_diagnostics.cpp

// Commands that press keys: in real time they run on the thread that reads the
// commands, since they wait for the app's main thread to take the keys.
bool pressesKeys(std::string_view name);

}  // namespace orvane::console
