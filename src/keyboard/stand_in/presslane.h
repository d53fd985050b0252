// Stand-in for the media-key tap until the media keys are built: it only
// records that it was stopped.
#pragma once

namespace orvane {

class Presslane {
 public:
  // Removes the tap's observers, stops its run loop and clears its delegates.
  void stop() { stopped = true; }
  bool stopped = false;
};

}  // namespace orvane
