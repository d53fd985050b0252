// The stream windows of one display (the source): the picture-in-picture
// window that shows its live picture (pip_window.cpp), and the full-screen
// stream window that covers another display (the target) with it
// (full_screen_window.cpp). Each window shows the source through a
// StreamViewController; every option lives in the source's settings. The
// display holds its StreamWindows through display/display_streams.h, made the
// first time something asks for them. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "display/display_streams.h"
#include "platform/widgets/window.h"

namespace orvane {

class Display;
class GenericSlider;
class StreamViewController;

// How applyPipWindowSettings re-fits the picture-in-picture window: from its
// saved frame or not, keeping its width (the height follows the picture) or its
// height, and at once or animated.
struct PipWindowFit {
  bool restoreFrame = false;
  bool keepWidth = false;
  bool keepHeight = false;
  bool noAnimation = false;
};

// A picture's size in whole pixels.
struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

class StreamWindows final : public DisplayStreams {
 public:
  // The stream windows of `display`, which holds them and outlives them.
  explicit StreamWindows(Display& display) : display_(display) {}

  // The picture-in-picture window, while it is open.
  std::shared_ptr<platform::Window> pipWindow;
  // The rotation the window was last fitted to, in degrees.
  float tempPipLastRotateBy = 0;
  // The window's transparency slider in the status menu.
  std::shared_ptr<GenericSlider> pipWindowAlphaSlider;

  // The full-screen stream window, while it is open; the display it streams
  // onto (0: none); whether the stream took the main role from the target.
  std::shared_ptr<platform::Window> fullScreenWindow;
  std::uint32_t fullScreenWindowTargetDisplayID = 0;
  bool fullScreenWindowIsMain = false;
  float tempFullScreenWindowRotateBy = 0;
  // The target's mode before the stream switched it to its default (0: none taken).
  std::int64_t fullScreenTargetResolutionBefore = 0;
  // The stream's underscan slider in the status menu.
  std::shared_ptr<GenericSlider> fullScreenStreamUnderscanSlider;

  // The picture-in-picture window: opens it, or brings an open one forward
  // and re-applies its settings.
  void showPipWindow();
  // Stops its capture, closes it and keeps it in closedWindows.
  void destroyPipWindow();
  // Restarts the picture-in-picture stream with the display's stream settings
  // (only with a non-zero pixel size and a window showing a stream).
  void restartPipStream() override;
  // Re-applies the picture-in-picture window's settings; see PipWindowFit.
  void applyPipWindowSettings(const PipWindowFit& fit);
  // The pixel size of the picture-in-picture picture after its crop and rotation.
  PixelSize pipContentSize() const;
  // Copies the display's identity, pixel size and picture-in-picture capture
  // settings into `controller`.
  void configurePipStreamController(StreamViewController& controller) const;

  // The full-screen stream window: streams the display onto the display
  // `targetID` (0 stops the stream), moving an existing stream and ending the
  // stream another display shows there.
  void startFullScreenStream(std::uint32_t targetID);
  // Ends the full-screen stream, giving back the main role and the target's
  // mode the stream took; always resets that bookkeeping.
  void destroyFullScreenStreamWindow();
  // Creates the window (or keeps the open one) and applies its layout settings.
  void createFullScreenStreamWindow();
  // Copies the layout settings (free aspect, placement, rotation) into the
  // running stream and lays its picture out again.
  void applyFullScreenWindowSettings();
  // Copies the display's identity, sizes and full-screen capture settings into `controller`.
  void configureFullScreenStreamController(StreamViewController& controller) const;
  // Restarts the full-screen stream with its settings and re-fits its window
  // to the target's screen; ends the stream when that screen is gone.
  void updateFullScreenStream() override;
  // Keeps an underscan of 0 < value <= 1 and applies it to the running stream;
  // other values change nothing.
  void setFullScreenStreamUnderscan(float value);

  // Destroys the picture-in-picture window, then the full-screen stream window.
  void closeAll() override;

 private:
  Display& display_;
};

// The stream windows of `display`, made the first time they are asked for.
StreamWindows& streamWindows(Display& display);

// What streams of a display, asked without making its stream windows: its
// picture-in-picture window, its full-screen stream window and that stream's
// target (null, null and 0 for a display that never had stream windows).
std::shared_ptr<platform::Window> pipWindowOf(const Display& display);
std::shared_ptr<platform::Window> fullScreenWindowOf(const Display& display);
std::uint32_t fullScreenTargetOf(const Display& display);

// The sliders of the stream windows in the status menu: the underscan of the
// display's full-screen stream, kept in its `fullScreenStreamUnderscanSlider`,
// and the transparency of its picture-in-picture window, kept in its
// `pipWindowAlphaSlider`.
std::shared_ptr<GenericSlider> makeStreamUnderscanSlider(const std::shared_ptr<Display>& display);
std::shared_ptr<GenericSlider> makePipAlphaSlider(const std::shared_ptr<Display>& display);
// For 0 < alpha <= 1: stores it under "pipWindowAlpha" and gives the window that alpha.
void setPipWindowAlpha(Display& display, float alpha);

}  // namespace orvane
