// Stand-in: the colour and combined-brightness controllers are not built yet,
// so no display has a colour controller that upscales HDR content.
#include "controls/stand_in/hdr_upscaling.h"

namespace orvane {

void refreshHDRUpscaling(Display&) {}

}  // namespace orvane
