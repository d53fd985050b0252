// Until the controllers that own them exist, these steps have nothing to act on.
#include "controls/pass_services.h"

namespace orvane {

int colorInterferenceCount = 0;

void restoreColorTables(bool, bool, bool) {}
void updateOverlays() {}
void destroyAllOverlays() {}
void refreshBacklightState() {}
bool waitForDDCQueueToDrain(double) { return true; }
void startDDCController(Display&) {}
void switchDDCBacklightOnForTermination(Display&) {}

}  // namespace orvane
