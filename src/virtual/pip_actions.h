// The application delegate's picture-in-picture actions: the items of a
// display's picture-in-picture submenu start and stop its window, send window
// commands to it and change its settings, bringing an open window up to date.
// Each item carries the display's tag number in bits 0-23 of its tag; the
// priority and rotation items carry their value in bits 24-47.
#pragma once

#include "base/delegate_action.h"

namespace orvane {

// Adds the picture-in-picture selectors ("showDisplayPipWindow:",
// "pipRotateBy:", "isPipFlipHorizontal:", ...) to the delegate's table.
void addPipWindowActions(DelegateActionTable& table);

}  // namespace orvane
