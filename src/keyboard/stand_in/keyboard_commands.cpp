// Stand-ins for the keyboard's step commands until they and the one-shot
// display shortcuts are built: each logs what it would
// do, so a held key shows its steps in the log.
#include "app/log.h"
#include "keyboard/keyboard.h"

namespace orvane {
namespace {

std::string onOff(bool b) { return b ? "true" : "false"; }

void step(const std::string& text) {
  if (keyboardCommandsSuspended()) return;
  log("Keyboard step " + text + " (stand-in)");
}

}  // namespace

void Keyboard::changeBrightness(bool up, bool fine, bool builtInOnly, bool all) {
  step("changeBrightness up " + onOff(up) + " fine " + onOff(fine) + " builtInOnly " + onOff(builtInOnly) +
       " all " + onOff(all));
}
void Keyboard::changeContrast(bool up, bool fine) { step("changeContrast up " + onOff(up) + " fine " + onOff(fine)); }
void Keyboard::changeGamma(bool up) { step("changeGamma up " + onOff(up)); }
void Keyboard::changeTemperature(bool up) { step("changeTemperature up " + onOff(up)); }
void Keyboard::changeBlueLight(bool up) { step("changeBlueLight up " + onOff(up)); }
bool Keyboard::changeVolume(bool up, bool fine, bool playSoundNow) {
  step("changeVolume up " + onOff(up) + " fine " + onOff(fine) + " playSoundNow " + onOff(playSoundNow));
  return false;
}
void Keyboard::changeResolution(int direction) { step("changeResolution direction " + std::to_string(direction)); }
void Keyboard::changeStreamPartial(const std::string& kind, const std::string& field, double direction) {
  step("changeStreamPartial " + kind + " " + field + " " + (direction > 0 ? "+1" : "-1"));
}
void Keyboard::quitApp() { log("quitApp keyboard event registered (stand-in)"); }

void Keyboard::oneShot(ShortcutName name, const std::string& arguments) {
  log(describe(name) + (arguments.empty() ? "" : " " + arguments) + " keyboard event registered (stand-in)");
}

}  // namespace orvane
