// Steps of the reconfiguration pass that walk the displays of the device list.
#pragma once

namespace orvane {

// Removes every display from the device list (virtual displays keep their places).
void removeAllDisplays();
// Finds each external display's I2C service for DDC/CI.
void updateServicePorts();
// Custom EDIDs reach the system through display override files; this step only reports.
void applyCustomEDIDs();
// Moves every full-screen stream window to its target's screen and restarts
// its capture, ending the streams whose target screen has gone.
void updateFullScreenStreamWindows();
// Restarts every picture-in-picture capture with its display's settings.
void restartPipStreams();
// Re-applies every display's protected settings.
void enforceProtections();

}  // namespace orvane
