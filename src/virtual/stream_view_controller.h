// The view controller of a stream window (stand-in: which display it streams
// and whether its stream runs; the window, the picture and its layout come
// with the stream windows).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/widgets/window.h"

namespace orvane {

class StreamViewController {
 public:
  std::uint32_t sourceDisplayID = 0;
  // The running display stream (the display it shows); empty when stopped.
  std::optional<std::uint32_t> stream;

  // Creates and starts the stream of the source display.
  void startStream();
  // Stops the stream, if any, and drops it.
  void stopStream();
};

// The stream controller that is the content of `window`; null for another window.
std::shared_ptr<StreamViewController> streamViewController(const std::shared_ptr<platform::Window>& window);
// Makes `controller` the content of `window`.
void setStreamViewController(const std::shared_ptr<platform::Window>& window,
                             std::shared_ptr<StreamViewController> controller);

}  // namespace orvane
