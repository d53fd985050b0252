// What a display asks of its stream windows: the picture-in-picture window
// that shows it and the full-screen stream window it shows on another display.
// virtual/ opens those windows and owns them (virtual/stream_windows.h); the
// display holds them through DisplayStreamsHandle and calls them through the
// DisplayStreams interface only, to follow a mode switch or a reconfiguration
// pass and to close them before it leaves the device list.
// Main thread only.
#pragma once

#include <concepts>
#include <memory>
#include <utility>

namespace orvane {

class StreamWindows;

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

// A display's hold on its stream windows. It keeps them by their own type, so
// that virtual/, which makes and works them, has them back as StreamWindows
// without a cast; display/ sees them only as the DisplayStreams they implement.
// Empty until something first asks for the windows.
class DisplayStreamsHandle {
 public:
  DisplayStreamsHandle() = default;
  // Holds `windows`. Made in virtual/, where StreamWindows is a complete type:
  // there the compiler checks that it is a DisplayStreams.
  template <std::derived_from<DisplayStreams> Windows>
  explicit DisplayStreamsHandle(std::shared_ptr<Windows> windows)
      : streams_(windows.get()), windows_(std::move(windows)) {}
  DisplayStreamsHandle(const DisplayStreamsHandle&) = delete;
  DisplayStreamsHandle& operator=(const DisplayStreamsHandle&) = delete;
  // A handle moved from is empty.
  DisplayStreamsHandle(DisplayStreamsHandle&& other) noexcept
      : streams_(std::exchange(other.streams_, nullptr)), windows_(std::move(other.windows_)) {}
  DisplayStreamsHandle& operator=(DisplayStreamsHandle&& other) noexcept {
    streams_ = std::exchange(other.streams_, nullptr);
    windows_ = std::move(other.windows_);
    return *this;
  }

  explicit operator bool() const { return streams_ != nullptr; }
  // What display/ calls.
  DisplayStreams* operator->() const { return streams_; }
  // The windows by their own type, for virtual/; null while empty.
  StreamWindows* windows() const { return windows_.get(); }

 private:
  DisplayStreams* streams_ = nullptr;
  std::shared_ptr<StreamWindows> windows_;
};

}  // namespace orvane
