/*
 * Holds one lazily created night-shift client and true-tone client; any nonzero state turns night
 * shift on.
 */
#include "controls/stand_in/night_shift_clients.h"

namespace orvane {

platform::BlueLightClient& blueLightClient() {
  static platform::BlueLightClient client;
  return client;
}

platform::TrueToneClient& trueToneClient() {
  static platform::TrueToneClient client;
  return client;
}

void nightShift(int state) { blueLightClient().setEnabled(state != 0); }

}  // namespace orvane
