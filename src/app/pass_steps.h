// Steps of the reconfiguration pass that walk the displays of the device list.
#pragma once

namespace orvane {

// Removes every display from the device list (virtual displays keep their places).
void removeAllDisplays();
// Finds each external display's I2C service for DDC/CI.
void updateServicePorts();
// Custom EDIDs reach the system through display override files; this step only reports.
void applyCustomEDIDs();
// Re-fits full-screen stream windows and restarts picture-in-picture streams.
void updateFullScreenStreamWindows();
void restartPipStreams();
// Re-applies every display's protected settings.
void enforceProtections();

}  // namespace orvane
