/*
 * Restarts one display's picture-in-picture stream, then refreshes global display bounds and
 * full-screen stream windows.
 */
#include "app/mode_switch_aftermath.h"

#include "app/pass_steps.h"
#include "display/display.h"
#include "display/display_lookup.h"

namespace orvane {

void afterModeSwitch(Display& display) {
  display.restartPipStream();
  updateGlobalDisplayBounds();
  updateFullScreenStreamWindows();
}

}  // namespace orvane
