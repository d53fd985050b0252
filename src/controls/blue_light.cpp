#include "controls/blue_light.h"

namespace orvane {

platform::BlueLightClient& blueLightClient() {
  static platform::BlueLightClient client;
  return client;
}

}  // namespace orvane
