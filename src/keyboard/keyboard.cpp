// The shortcuts and the media-key tap come with the keyboard subsystem; until
// then nothing is registered and no tap is built.
#include "keyboard/keyboard.h"

namespace orvane {

bool Keyboard::handleLocalKeyEvent(const KeyEvent&) { return false; }
void Keyboard::registerShortcuts() {}
void Keyboard::setupMediaKeys() {}

}  // namespace orvane
