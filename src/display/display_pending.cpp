// Display operations whose back ends are not built yet. Each keeps its place
// in the order its caller runs it and does nothing until its subsystem lands:
// the controllers and the picture-in-picture window.
#include "display/display.h"

namespace orvane {

void Display::setupAppleController() {}
void Display::setupColorController() {}
void Display::setupOverlayController() {}
void Display::setupUnderscanController() {}
void Display::removeUnderscanControllers() {}
void Display::setupCombinedController() {}
void Display::scheduleCombinedSync() {}

void Display::showPipWindow() {}

}  // namespace orvane
