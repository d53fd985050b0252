// The crop area of a stream as the settings keep it: per display, a switch
// and four fractions of the source display's size, one set of keys for the
// picture-in-picture window and one for the full-screen stream. A size never
// written is the whole side (1.0), an origin never written the edge (0).
#pragma once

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

// The display's stored fraction under `key`, or `absent` when none is stored.
float storedCropFraction(const Display& display, PrefKey key, float absent);
// Copies the crop into the controller: the switch, and while it is on the
// stored fractions as they are (1.0 for an absent size, 0 for an absent
// origin); while it is off the whole display.
void copyStreamCrop(const Display& display, const StreamCropKeys& keys, StreamViewController& controller);

}  // namespace orvane
