// Stand-in until the configuration override section and its banner are
// built: the section adds no rows, no banner is shown, and the override and
// banner actions change nothing.
#include "settings/displays_pane.h"

namespace orvane {

void DisplaysViewController::addConfigurationOverrideSection(PaneGrid&, Display&) {}
double DisplaysViewController::addApplyChangesBanner() { return 0; }

void DisplaysViewController::overrideTogglePreference(platform::Object*) {}
void DisplaysViewController::overrideRadioButton(platform::Object*) {}
void DisplaysViewController::overrideSaveInt(platform::Object*) {}
void DisplaysViewController::overrideSaveString(platform::Object*) {}
void DisplaysViewController::overrideAddResolution(platform::Object*) {}
void DisplaysViewController::overrideRemoveResolution(platform::Object*) {}
void DisplaysViewController::applyOverrides(platform::Object*) {}
void DisplaysViewController::cancelOverrides(platform::Object*) {}
void DisplaysViewController::dismissBanner(platform::Object*) {}
void DisplaysViewController::activateOverride(platform::Object*) {}

}  // namespace orvane
