// The application delegate's actions of a display's full-screen stream, sent
// by the items of its stream submenu: choosing the target, the stream's
// options and the crop area, and pausing or hiding the running stream. Each
// writes the display's stream settings, brings the running stream up to
// date and rebuilds the menu. The target, rotation and alignment items carry
// the display in bits 0-23 of their tag (the display field) and a value or a
// second display in bits 24-47 (the value field); the others (menu items
// only) carry the display's tag number alone. A tag that names no present
// display changes nothing. Main thread only.
#pragma once

#include "base/delegate_action.h"

namespace orvane {

// Adds "fullScreenStreamDisplay:", "fullScreenWindowRotateBy:", the two
// alignment actions, the five option switches, "fullScreenWindowPause:",
// "fullScreenWindowHide:" and "setFullScreenWindowPartial:" to the table.
void addFullScreenStreamActions(DelegateActionTable& table);

}  // namespace orvane
