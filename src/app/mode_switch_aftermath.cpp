#include "app/mode_switch_aftermath.h"

#include "app/display_registry.h"
#include "app/pass_steps.h"
#include "display/display.h"

namespace orvane {

void afterModeSwitch(Display& display) {
  display.restartPipStream();
  updateGlobalDisplayBounds();
  updateFullScreenStreamWindows();
}

}  // namespace orvane
