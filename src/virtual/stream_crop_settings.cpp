/*
 * Reads a stream's crop from a display's settings and hands it to a stream controller. storedCrop
 * fills absent fractions with the whole-side defaults. usableCrop turns the stored crop away when
 * a fraction is not finite and clamps its sizes. copyStreamCrop copies the stored, unclamped crop,
 * or the whole area while cropping is off.
 */
#include "virtual/stream_crop_settings.h"

#include <algorithm>
#include <cmath>

#include "display/display.h"
#include "virtual/stream_view_controller.h"

namespace orvane {

std::optional<CropArea> usableCrop(const CropArea& stored) {
  // One NaN or infinite fraction, in the origin or the size, makes the whole crop unusable.
  for (double fraction : {stored.originX, stored.originY, stored.width, stored.height})
    if (!std::isfinite(fraction)) return std::nullopt;
  CropArea crop = stored;
  // Only the sizes are clamped and the origins pass through as stored. Example: a width of 1.4
  // becomes 1.0 and a height of -0.2 becomes 0.
  crop.width = std::clamp(crop.width, 0.0, 1.0);
  crop.height = std::clamp(crop.height, 0.0, 1.0);
  return crop;
}

float storedCropFraction(const Display& display, PrefKey key, float absent) {
  return display.prefsExists(key) ? display.prefsFloat(key) : absent;
}

CropArea storedCrop(const Display& display, const StreamCropKeys& keys) {
  return {storedCropFraction(display, keys.originX, 0.0f), storedCropFraction(display, keys.originY, 0.0f),
          storedCropFraction(display, keys.width, 1.0f), storedCropFraction(display, keys.height, 1.0f)};
}

void copyStreamCrop(const Display& display, const StreamCropKeys& keys, StreamViewController& controller) {
  const bool partial = display.prefsBool(keys.isPartial);
  // With the switch off, the stored fractions are ignored and the default CropArea (origin 0,
  // sizes 1.0) is copied.
  const CropArea crop = partial ? storedCrop(display, keys) : CropArea{};
  controller.isPartial = partial;
  controller.partialOriginX = crop.originX;
  controller.partialOriginY = crop.originY;
  controller.partialWidth = crop.width;
  controller.partialHeight = crop.height;
}

}  // namespace orvane
