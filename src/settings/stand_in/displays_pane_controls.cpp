// Stand-in until the video and audio control settings section and the DDC
// input source list are built: the section adds no rows and the input source
// actions change nothing.
#include "settings/displays_pane.h"

namespace orvane {

void DisplaysViewController::addControlSettingsSection(PaneGrid&, Display&) {}

void DisplaysViewController::resetDdcInputSources(platform::Object*) {}
void DisplaysViewController::hideAllDdcInputSources(platform::Object*) {}
void DisplaysViewController::selectDdcInputIcon(platform::Object*) {}
void DisplaysViewController::savetDdcInputDescription(platform::Object*) {}
void DisplaysViewController::selectDdcDdcInputVisibility(platform::Object*) {}

}  // namespace orvane
