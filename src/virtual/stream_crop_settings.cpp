#include "virtual/stream_crop_settings.h"

#include "display/display.h"
#include "virtual/stream_view_controller.h"

namespace orvane {

float storedCropFraction(const Display& display, PrefKey key, float absent) {
  return display.prefsExists(key) ? display.prefsFloat(key) : absent;
}

void copyStreamCrop(const Display& display, const StreamCropKeys& keys, StreamViewController& controller) {
  const bool partial = display.prefsBool(keys.isPartial);
  controller.isPartial = partial;
  controller.partialOriginX = partial ? storedCropFraction(display, keys.originX, 0.0f) : 0.0;
  controller.partialOriginY = partial ? storedCropFraction(display, keys.originY, 0.0f) : 0.0;
  controller.partialWidth = partial ? storedCropFraction(display, keys.width, 1.0f) : 1.0;
  controller.partialHeight = partial ? storedCropFraction(display, keys.height, 1.0f) : 1.0;
}

}  // namespace orvane
