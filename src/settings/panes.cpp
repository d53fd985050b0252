#include "settings/panes.h"

#include "platform/widgets/storyboard.h"

namespace orvane {
namespace {

struct Panes {
  std::shared_ptr<platform::ViewController> general, displays, keyboard;
};

Panes& panes() {
  static Panes p;
  return p;
}

std::shared_ptr<platform::ViewController> pane(std::shared_ptr<platform::ViewController>& slot, const char* identifier) {
  if (!slot) {
    if (auto board = platform::Storyboard::named("Main")) slot = board->instantiateController(identifier);
  }
  return slot;
}

}  // namespace

std::shared_ptr<platform::ViewController> generalPane() { return pane(panes().general, "general"); }
std::shared_ptr<platform::ViewController> displaysPane() { return pane(panes().displays, "displays"); }
std::shared_ptr<platform::ViewController> keyboardPane() { return pane(panes().keyboard, "keyboard"); }

// The panes' contents come with the settings-window subsystem.
void rebuildDisplaysPane() {}
void rebuildKeyboardPane() {}
void refreshSettingsPanes() {}

void resetSettingsPanes() { panes() = {}; }

}  // namespace orvane
