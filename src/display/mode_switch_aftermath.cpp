/*
 * Runs the steps that follow a mode switch; a display with no streams skips only the
 * picture-in-picture restart.
 */
#include "display/mode_switch_aftermath.h"

#include "display/display.h"
#include "display/display_lookup.h"
#include "display/pass_steps.h"

namespace orvane {

void afterModeSwitch(Display& display) {
  if (display.streams) display.streams->restartPipStream();
  updateGlobalDisplayBounds();
  updateFullScreenStreamWindows();
}

}  // namespace orvane
