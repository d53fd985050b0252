// Stand-in for the full-screen stream windows of the virtual-display
// subsystem, which are not built yet: what the underscan slider asks of them.
#pragma once

namespace orvane {

class Display;

// Keeps a full-screen stream underscan of 0 < value <= 1 under
// "fullScreenWindowUnderscan" for the display (other values are ignored);
// applying it to a running stream comes with the stream windows.
void setFullScreenStreamUnderscan(Display& display, float value);

}  // namespace orvane
