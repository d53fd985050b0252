// Simulation side of display streams: the record of every stream made on the
// simulated Mac (stopped ones stay listed), frames the simulation gives them
// besides the window server's own (a stream gets a complete frame when it
// starts and when its display's picture changes, see display_stream.h), and
// the window server's refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/display_stream.h"
#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform::sim {

// One call of a stream's handler, as it ran.
struct DeliveredFrame {
  DisplayStreamFrameStatus status = DisplayStreamFrameStatus::frameComplete;
  std::uint32_t surfaceID = 0;  // 0: no surface
  std::uint64_t displayTime = 0;
};

struct DisplayStreamRecord {
  enum class State { created, running, stopped };
  std::uint64_t id = 0;
  DisplayID display = kNoDisplay;
  std::size_t outputWidth = 0, outputHeight = 0;
  std::uint32_t pixelFormat = 0;
  bool showCursor = true;
  std::optional<Rect> sourceRect;  // as the properties gave it; none: the whole display
  std::string queueLabel;
  State state = State::created;
  // Its display went away; it was sent its stopped call then, and counts as
  // running until its owner stops it.
  bool sourceGone = false;
  bool released = false;  // its owner let go of the stream object
  // The handler's calls: how many there were, and the last kKeptFrames of
  // them in order (a capture left running for days would otherwise keep
  // every one of its frames).
  static constexpr std::size_t kKeptFrames = 1000;
  std::uint64_t frameCount = 0;
  std::deque<DeliveredFrame> frames;
};

// Every stream made on this Mac, oldest first.
std::vector<DisplayStreamRecord> displayStreams();
std::optional<DisplayStreamRecord> displayStream(std::uint64_t id);
// Streams of the display that were started and not yet stopped.
int runningStreamCount(DisplayID display);
// "running", "stopped", ...; "BGRA" for a pixel format.
std::string streamStateName(DisplayStreamRecord::State state);
std::string pixelFormatName(std::uint32_t format);

// Delivers one frame to a running stream, on its queue: a complete frame with
// a new surface (`surfaceSize` pixels, the output size when not given; it
// counts as the stream's last frame), idle and blank frames without one. False for a stream that is not running (never
// started, stopped, its display gone) and for the stopped status, which only
// stopping or the display's going gives.
bool deliverStreamFrame(std::uint64_t stream,
                        DisplayStreamFrameStatus status = DisplayStreamFrameStatus::frameComplete,
                        std::optional<Size> surfaceSize = std::nullopt);
// The same frame to every running stream of the display; how many it reached.
int deliverDisplayFrame(DisplayID display, DisplayStreamFrameStatus status = DisplayStreamFrameStatus::frameComplete);

// While on, creating a stream fails.
void setDisplayStreamsRefused(bool refused);

}  // namespace platform::sim
