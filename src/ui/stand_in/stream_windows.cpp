/*
 * Stores a display's full-screen underscan when the value is in range.
 */
#include "ui/stand_in/stream_windows.h"

#include "base/prefs.h"
#include "display/display.h"

namespace orvane {

void setFullScreenStreamUnderscan(Display& display, float value) {
  // The negated test also drops NaN, which fails both comparisons.
  if (!(value > 0 && value <= 1)) return;
  prefs().set(display.prefsKey(PrefKey::fullScreenWindowUnderscan), platform::Value(value));
}

}  // namespace orvane
