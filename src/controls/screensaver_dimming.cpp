// Stand-in: the brightness controllers these operations act on are not built
// yet, so each only records in the log that it was asked for.
#include "controls/screensaver_dimming.h"

#include "app/log.h"

namespace orvane {

void dimForScreensaver() { log("Screensaver dimming requested"); }

void refreshBacklightState() { log("Backlight state refresh requested"); }

void raiseDimmedBrightnessAfterWake() { log("Raising dimmed brightness after wake requested"); }

}  // namespace orvane
