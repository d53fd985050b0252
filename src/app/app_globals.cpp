#include "app/app_globals.h"

namespace orvane {

void resetAppGlobals() {
  resetDeviceGlobals();
  resetAudioGlobals();
}

}  // namespace orvane
