// Stand-ins for the resolution and stream-crop steps and the one-shot display
// shortcuts until they are built: each logs what it would do, so a held key
// shows its steps in the log.
#include "app/log.h"
#include "keyboard/keyboard.h"

namespace orvane {
namespace {

void step(const std::string& text) {
  if (keyboardCommandsSuspended()) return;
  log("Keyboard step " + text + " (stand-in)");
}

}  // namespace

void Keyboard::changeResolution(int direction) { step("changeResolution direction " + std::to_string(direction)); }
void Keyboard::changeStreamPartial(const std::string& kind, const std::string& field, double direction) {
  step("changeStreamPartial " + kind + " " + field + " " + (direction > 0 ? "+1" : "-1"));
}
void Keyboard::quitApp() { log("quitApp keyboard event registered (stand-in)"); }

void Keyboard::oneShot(ShortcutName name, const std::string& arguments) {
  log(describe(name) + (arguments.empty() ? "" : " " + arguments) + " keyboard event registered (stand-in)");
}

}  // namespace orvane
