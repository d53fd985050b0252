// Stand-in until the upscale-peak calibration is built: nothing starts a
// calibration, and ending one only forgets it and rebuilds the pane.
#include "settings/displays_pane.h"

namespace orvane {

void DisplaysViewController::startCalibrate(platform::Object*) {}

void DisplaysViewController::doneCalibrate(platform::Object*) {
  calibratingDisplayId.reset();
  calibrationValue.reset();
  rebuildPane();
}

void DisplaysViewController::autoCalibrate(platform::Object*) {}
void DisplaysViewController::cancelCalibrate(platform::Object*) {}
void DisplaysViewController::calibrationSliderCallback(platform::Object*) {}
void DisplaysViewController::toggleCalibrationDefaultEnvironment(platform::Object*) {}

}  // namespace orvane
