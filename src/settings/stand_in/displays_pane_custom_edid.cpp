// Stand-in until the custom EDID override is built: its actions change nothing.
#include "settings/displays_pane.h"

namespace orvane {

void DisplaysViewController::uploadCustomEDID(platform::Object*) {}
void DisplaysViewController::uploadCustomEDIDbase64(platform::Object*) {}
void DisplaysViewController::deleteCustomEDID(platform::Object*) {}
void DisplaysViewController::saveCustomEDID(platform::Object*) {}

}  // namespace orvane
