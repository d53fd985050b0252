// Stand-in for the display arrangement operations, which are not built yet:
// making a display the main display, as the protections need it.
#pragma once

#include <cstdint>

namespace orvane {

class Display;

// Moves every online display so that `display` sits at (0, 0), in one
// permanent configuration transaction.
void setMainDisplay(const Display& display);

}  // namespace orvane
