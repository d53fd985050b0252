// Display operations whose back ends are not built yet. Each keeps its place
// in the order its caller runs it and does nothing until its subsystem lands:
// the picture-in-picture window.
#include "display/display.h"

namespace orvane {


void Display::showPipWindow() {}

}  // namespace orvane
