// The view controller of every stream window (picture-in-picture and full
// screen): it captures one display with a display stream, shows each frame's
// surface in the layer of its subview without copying it, and places, scales,
// turns, flips and shrinks that subview inside its own view. It knows no
// settings: its owner copies them into the fields below, installs it as a
// window's content view controller (which starts the capture) and later calls
// layoutStream or startStream. Stopping a capture is the owner's job
// (stopStream), always before it replaces the stream or closes the window.
// Main thread only; frames arrive on the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/direction.h"
#include "platform/graphics/display_stream.h"
#include "platform/graphics/surface.h"
#include "platform/widgets/view.h"
#include "platform/widgets/view_controller.h"
#include "platform/widgets/window.h"
#include "virtual/stream_crop_settings.h"

namespace orvane {

// What layoutStream takes to lay the picture out again at its rotation.
inline constexpr std::nullopt_t kKeepRotation = std::nullopt;

class StreamViewController : public platform::ViewController, public platform::WindowDelegate {
 public:
  StreamViewController();
  std::string kind() const override { return "streamViewController"; }

  // The running capture; empty when none was made or the owner stopped it.
  std::shared_ptr<platform::DisplayStream> stream;
  // The captured display.
  std::optional<std::uint32_t> displayId;
  // The view's size in points, also the source's aspect terms.
  std::int64_t width = 960;
  std::int64_t height = 540;
  // The size in pixels of the frames the capture delivers, before any crop.
  std::int64_t outputWidth = 1920;
  std::int64_t outputHeight = 1080;
  bool isFullScreenStream = false;
  // The layer-backed subview whose layer shows the frames.
  std::shared_ptr<platform::View> streamSubView;
  // Keep the source's aspect (letterbox) instead of filling the view.
  bool isFixedAspect = false;
  // `left`, `right`, anything else centred.
  Direction streamSubViewHorizontalLocation = Direction::center;
  // `bottom`, `top`, anything else centred.
  Direction streamSubViewVerticalLocation = Direction::center;
  // While set, delivered frames are dropped and the last picture stays.
  bool isPaused = false;
  // The capture is made without the mouse cursor.
  bool hideCursor = false;
  bool isFlipHorizontal = false;
  bool isFlipVertical = false;
  // Degrees; the owners use 0, 90, 180 and 270.
  double rotation = 0;
  // Set by startStream, cleared by the layout after the first shown frame.
  bool justStarted = false;
  // Uniform scale of the picture inside its subview (1.0: none).
  double underscan = 1.0;
  // Capture only a crop rectangle, given as fractions of the display's size.
  bool isPartial = false;
  double partialOriginX = 0;
  double partialOriginY = 0;
  double partialWidth = 1.0;
  double partialHeight = 1.0;

  // The crop the capture and the layout use: none while cropping is off or
  // when a fraction is not a finite number; otherwise its size kept within
  // the source.
  std::optional<CropArea> captureCrop() const;

  // Places and transforms the subview; a new rotation (degrees) becomes the
  // rotation first, kKeepRotation (a re-layout alone) keeps the one it has.
  virtual void layoutStream(std::optional<double> newRotation);
  // Makes and starts a capture from the fields (replacing `stream` without
  // stopping it), then lays out. An unknown or remembered display gets no
  // capture but still a layout.
  virtual void startStream();
  // Stops the capture, if any, and drops it.
  void stopStream();

  // The display stream's handler: shows the frame's surface unless there is
  // none or the picture is paused; the first shown frame lays out once.
  void handleFrame(const std::shared_ptr<platform::Surface>& surface);

  void windowDidResize(platform::Window&) override;
  void windowDidMove(platform::Window&) override;
  // The close button only orders the window out: its owner keeps it, and the
  // capture runs on, until the owner destroys it.
  bool windowShouldClose(platform::Window& window) override;

 protected:
  std::shared_ptr<platform::View> loadView() override;
  void viewDidLoad() override;
};

// The stream controller that is the content of `window`; null for none or
// another kind of window.
std::shared_ptr<StreamViewController> streamViewController(const std::shared_ptr<platform::Window>& window);

}  // namespace orvane
