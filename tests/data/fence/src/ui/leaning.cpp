// Deliberately wrong: a slider includes the display. Sliders and controllers
// lean on each other, and controllers and displays do, but sliders and
// displays do not.
#include "controls/controller.h"
#include "display/display.h"
