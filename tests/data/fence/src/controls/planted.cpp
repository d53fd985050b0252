// Deliberately wrong: a controller includes a virtual display, a floor above
// it. Its display and its sliders it may include: those pairs lean on each other.
#include "virtual/dummy.h"
#include "display/display.h"
#include "ui/slider.h"
