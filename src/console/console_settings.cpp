// The console's settings window: `settings` opens it as the status menu's
// Settings button does, `settings PANE` clicks a pane's toolbar item (or its
// segment), opening the window first when it is closed; both print the pane
// shown, a line per grid row.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/settings_window.h"

namespace orvane::console {
namespace {

// The settings window's controller, when its window is open.
platform::SettingsWindowController* openSettingsWindow() {
  for (auto& window : platform::sim::openWindows())
    if (auto* controller = dynamic_cast<platform::SettingsWindowController*>(window->windowController());
        controller && window->isVisible())
      return controller;
  return nullptr;
}

void printPane(Console& console, platform::SettingsWindowController& controller) {
  auto shown = controller.selectedPaneIdentifier();
  for (auto& pane : controller.panes()) {
    if (!shown || pane->paneIdentifier() != *shown) continue;
    console.print("settings window " + std::to_string(controller.window()->windowNumber()) + " pane " +
                  quotedText(pane->paneIdentifier()) + " title " + quotedText(pane->paneTitle()));
    if (auto view = pane->paneViewController()->view())
      for (auto& line : platform::sim::paneDump(*view)) console.print(line);
  }
}

// Clicks the toolbar item (or segment) of the pane named by identifier or title.
bool clickPane(platform::SettingsWindowController& controller, const std::string& pane) {
  for (auto& view : controller.toolbarView()->subviews()) {
    if (auto control = platform::objectAs<platform::SegmentedControl>(view))
      return control->clickSegment(control->indexOfSegment(pane));
    if (auto item = platform::objectAs<platform::Button>(view);
        item && (item->identifier == pane || item->title == pane) && item->isEnabled) {
      item->performClick();
      return true;
    }
  }
  return false;
}

// The status menu's Settings button sends its action to the application's delegate.
bool pressSettingsButton(Console& console) {
  if (!platform::Application::shared()->sendAction("prefsClicked:", nullptr, nullptr))
    return console.error("the app does not answer the Settings button");
  console.settle();
  return true;
}

bool settings(Console& console, const Args& args) {
  // A pane's toolbar item is clicked in the open window; the Settings button opens it first.
  if ((args.empty() || !openSettingsWindow()) && !pressSettingsButton(console)) return false;
  auto* controller = openSettingsWindow();
  if (!controller) return console.error("the settings window did not open");
  if (!args.empty()) {
    const std::string pane = args.size() == 1 ? args[0] : args[0] + " " + args[1];
    if (!clickPane(*controller, pane)) {
      std::vector<std::string> panes;
      for (auto& each : controller->panes()) panes.push_back(quotedText(each->paneTitle()));
      return console.error("the settings window has no pane " + quotedText(pane) + " (its panes: " +
                           listedText(panes) + ")");
    }
    console.settle();
  }
  printPane(console, *controller);
  return true;
}

}  // namespace

const std::vector<Command>& settingsCommands() {
  static const std::vector<Command> part = {
      {"settings", "[PANE]",
       "open the settings window as the menu's Settings button does, or click a pane's toolbar item (by identifier or title); prints the pane",
       settings, NeedsApp::yes, WhileAlertOpen::refused, 0, 2},
  };
  return part;
}

}  // namespace orvane::console
