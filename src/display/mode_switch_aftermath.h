// What follows a mode switch that the person asked for from the keyboard or
// the status menu: the display's picture-in-picture stream restarts, the union
// of the display bounds is recomputed and logged, and the full-screen stream
// windows follow their target screens. Main thread only.
#pragma once

namespace orvane {

class Display;

void afterModeSwitch(Display& display);

}  // namespace orvane
