// Stand-ins for the full-screen stream window until full-screen streams are
// built: each only records the call.
#include <string>

#include "display/display.h"
#include "virtual/stand_in/recorded_calls.h"

namespace orvane {

void Display::startFullScreenStream(std::uint32_t targetDisplayID) {
  recordVirtualCall("startFullScreenStream", prefsId(), "target " + std::to_string(targetDisplayID));
}

void Display::applyFullScreenWindowSettings() { recordVirtualCall("applyFullScreenWindowSettings", prefsId()); }

void Display::updateFullScreenStream() { recordVirtualCall("updateFullScreenStream", prefsId()); }

}  // namespace orvane
