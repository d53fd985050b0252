// CoreGraphics display-stream stand-in (CGDisplayStream, the dispatch-queue
// variant): captures one display into surfaces and calls a handler on a queue
// with every frame. A started stream gets a complete frame at once, and again
// whenever the picture of its display changes (its mode, rotation, gamma
// tables or light, a window on it or the surface a window on it shows, the
// pointer over it when the cursor is shown), at most one a refresh interval
// of the display and none while nothing changes: a picture that shows what
// the stream's last frame showed is no change, so a window showing its own
// display's frames settles after a few. The simulation may give more
// (sim/display_streams.h). A frame that completes carries a new
// surface holding the display (or the source rectangle of it) at the output
// size, as it was when the frame was made: a surface kept shows that moment
// however the display changes after it. Idle and blank frames carry none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/four_char_code.h"
#include "platform/core/value.h"
#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/surface.h"

namespace platform {

// 32 bits a pixel: blue, green, red, alpha.
inline constexpr std::uint32_t kPixelFormatBGRA = fourCharCode("BGRA");

enum class DisplayStreamFrameStatus {
  frameComplete,  // a new picture, in a new surface
  frameIdle,      // nothing changed; no surface
  frameBlank,     // the display shows nothing (asleep, off); no surface
  stopped,        // the stream ended: the last call, without a surface
};
// "complete", "idle", "blank", "stopped".
std::string displayStreamFrameStatusName(DisplayStreamFrameStatus status);

// The update record of a frame (CGDisplayStreamUpdate): what changed since
// the previous frame.
struct DisplayStreamUpdate {
  std::vector<Rect> dirtyRects;  // in the output's pixels
  std::size_t dropCount = 0;     // frames skipped since the previous one
};

// Keys of the properties a stream is created with.
namespace DisplayStreamProperty {
// A Boolean: whether the mouse cursor is drawn into the frames (absent: it is).
inline constexpr const char* showCursor = "kCGDisplayStreamShowCursor";
// A rectangle in its dictionary form (rectDictionary), in the display's
// points: the part of the display captured (absent: the whole display).
inline constexpr const char* sourceRect = "kCGDisplayStreamSourceRect";
}  // namespace DisplayStreamProperty

// A rectangle's dictionary form, as CoreGraphics writes it ("X", "Y", "Width", "Height").
Dictionary rectDictionary(Rect rect);
// The rectangle a dictionary form holds; none when a key is missing or not a number.
std::optional<Rect> rectFromDictionary(const Dictionary& dictionary);

// Called on the stream's queue with each frame: its status, the display time
// (nanoseconds since the Mac started), the surface (none but for a complete
// frame) and the update record (none for the stopped call).
using DisplayStreamFrameHandler =
    std::function<void(DisplayStreamFrameStatus status, std::uint64_t displayTime,
                       const std::shared_ptr<Surface>& surface, const DisplayStreamUpdate* update)>;

namespace graphics_detail {
struct StreamAccess;
}

class DisplayStream : public std::enable_shared_from_this<DisplayStream> {
 public:
  // A stream of the display whose frames are `outputWidth` × `outputHeight`
  // pixels in `pixelFormat`, delivered to `handler` on `queue`. Null for a
  // display that is not online, an output side of 0, or a refusal of the
  // window server. It delivers nothing until started.
  static std::shared_ptr<DisplayStream> create(DisplayID display, std::size_t outputWidth, std::size_t outputHeight,
                                               std::uint32_t pixelFormat, const Dictionary& properties, Queue queue,
                                               DisplayStreamFrameHandler handler);
  DisplayStream(const DisplayStream&) = delete;
  DisplayStream& operator=(const DisplayStream&) = delete;
  ~DisplayStream();

  // Starts delivering frames, the first at once; success. A stream that was
  // stopped, or whose display went away, cannot run (failure): a new one is
  // made instead.
  GraphicsStatus start();
  // Stops it: the handler gets one last call, stopped and without a surface,
  // and nothing after it. Stopping again, or a stream whose display went away
  // (which had its stopped call then), adds no call. Success.
  GraphicsStatus stop();

  // The window server's number for the stream (the simulation lists streams by it).
  std::uint64_t streamID() const { return id_; }

  DisplayStream(std::uint64_t id, std::uint64_t generation, Queue queue, DisplayStreamFrameHandler handler)
      : id_(id), generation_(generation), queue_(std::move(queue)), handler_(std::move(handler)) {}

 private:
  friend struct graphics_detail::StreamAccess;
  std::uint64_t id_;
  std::uint64_t generation_;  // the simulated Mac it was made on
  Queue queue_;
  DisplayStreamFrameHandler handler_;
};

}  // namespace platform
