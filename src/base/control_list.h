// Every adjustable control a device can offer, in declaration order; the raw
// value of each is its case name. It keys every controller map and appears in
// per-controller settings keys, so the names must stay as they are.
#pragma once

#define ORVANE_CONTROL_LIST(X) \
  X(combinedBrightness) \
  X(hardwareBrightness) \
  X(softwareBrightness) \
  X(volume) \
  X(mute) \
  X(hardwareContrast) \
  X(redHardwareBlackLevel) \
  X(greenHardwareBlackLevel) \
  X(blueHardwareBlackLevel) \
  X(redHardwareGain) \
  X(greenHardwareGain) \
  X(blueHardwareGain) \
  X(hardwareFactoryReset) \
  X(hardwareInputSource) \
  X(hardwarePower) \
  X(hardwareBacklight) \
  X(gain) \
  X(gamma) \
  X(rGamma) \
  X(gGamma) \
  X(bGamma) \
  X(max) \
  X(min) \
  X(temperature) \
  X(contrast) \
  X(blueLight) \
  X(underscan) \
  X(none)
