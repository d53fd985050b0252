// The crop area of a stream as the settings keep it: per display, a switch
// and four fractions of the source display's size, one set of keys for the
// picture-in-picture window and one for the full-screen stream. A size never
// written is the whole side (1.0), an origin never written the edge (0).
#pragma once

#include <optional>

#include "base/pref_key.h"

namespace orvane {

class Display;
class StreamViewController;

struct StreamCropKeys {
  PrefKey isPartial;
  PrefKey width;
  PrefKey height;
  PrefKey originX;
  PrefKey originY;
};

inline constexpr StreamCropKeys kPipCropKeys{PrefKey::isPipWindowPartial, PrefKey::pipWindowPartialWidth,
                                             PrefKey::pipWindowPartialHeight, PrefKey::pipWindowPartialOriginX,
                                             PrefKey::pipWindowPartialOriginY};
inline constexpr StreamCropKeys kFullScreenCropKeys{
    PrefKey::isFullScreenWindowPartial, PrefKey::fullScreenWindowPartialWidth, PrefKey::fullScreenWindowPartialHeight,
    PrefKey::fullScreenWindowPartialOriginX, PrefKey::fullScreenWindowPartialOriginY};

// A crop rectangle as fractions of the source display's sides.
struct CropArea {
  double originX = 0;
  double originY = 0;
  double width = 1.0;
  double height = 1.0;
};

// The crop as a capture can take it: each size within 0...1 (a crop never
// covers more than the whole source); none, the whole source, when any of the
// four fractions is not a finite number (a stored NaN or infinity).
std::optional<CropArea> usableCrop(const CropArea& stored);

// The display's stored fraction under `key`, or `absent` when none is stored.
float storedCropFraction(const Display& display, PrefKey key, float absent);
// The crop stored under `keys`: 1.0 for an absent size, 0 for an absent origin.
CropArea storedCrop(const Display& display, const StreamCropKeys& keys);
// Copies the crop into the controller: the switch, and while it is on the
// stored fractions as they are (1.0 for an absent size, 0 for an absent
// origin); while it is off the whole display.
void copyStreamCrop(const Display& display, const StreamCropKeys& keys, StreamViewController& controller);

}  // namespace orvane
