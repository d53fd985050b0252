// Stand-in for the stream windows of the virtual-display subsystem, which are
// not built yet: what the sliders ask of a display's picture-in-picture and
// full-screen stream windows.
#pragma once

namespace orvane {

class Display;

// Restarts the display's picture-in-picture stream with its settings; nothing
// until the stream windows exist.
void restartPipStream(Display& display);
// Keeps a full-screen stream underscan of 0 < value <= 1 under
// "fullScreenWindowUnderscan" for the display (other values are ignored);
// applying it to a running stream comes with the stream windows.
void setFullScreenStreamUnderscan(Display& display, float value);

}  // namespace orvane
