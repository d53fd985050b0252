// What a display asks of its stream windows: the picture-in-picture window
// that shows it and the full-screen stream window it shows on another display.
// virtual/ opens those windows and owns them (virtual/stream_windows.h); the
// display holds them through this interface only, to follow a mode switch or a
// reconfiguration pass and to close them before it leaves the device list.
// Main thread only.
#pragma once

namespace orvane {

class DisplayStreams {
 public:
  virtual ~DisplayStreams() = default;
  // Restarts the picture-in-picture capture with the display's settings.
  virtual void restartPipStream() = 0;
  // Moves the full-screen stream window to its target's screen and restarts
  // its capture; ends the stream when that screen is gone.
  virtual void updateFullScreenStream() = 0;
  // Closes both windows; ending the full-screen stream gives back the main
  // role and the target's mode it took.
  virtual void closeAll() = 0;
};

}  // namespace orvane
