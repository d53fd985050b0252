// Stand-in for the full-screen stream window's update until full-screen
// streams are built: it only records the call.
#include "display/display.h"
#include "virtual/stand_in/recorded_calls.h"

namespace orvane {

void Display::updateFullScreenStream() { recordVirtualCall("updateFullScreenStream", prefsId()); }

}  // namespace orvane
