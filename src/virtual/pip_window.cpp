// The picture-in-picture window of a display: an ordinary movable, resizable
// window that shows the display's live picture through a StreamViewController.
// Every option lives in the display's settings, so the window looks the same
// each time it opens; its frame is kept under the autosave name "ovpip-" +
// prefsId.
#include <algorithm>
#include <cmath>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "platform/graphics/window_levels.h"
#include "platform/widgets/window.h"
#include "platform/widgets/window_controller.h"
#include "virtual/stream_crop_settings.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// The view width every picture-in-picture window starts with, in points.
constexpr float kPipViewWidth = 720.0f;
// Level and collection behaviour by "pipWindowPriority".
constexpr std::uint64_t kPipCollectionBehavior = platform::WindowCollectionBehavior::managed |
                                                 platform::WindowCollectionBehavior::fullScreenPrimary |
                                                 platform::WindowCollectionBehavior::fullScreenAllowsTiling;
// Used only at priority 2, together with the shielding window level; every other priority takes
// kPipCollectionBehavior.
constexpr std::uint64_t kPipAboveAllCollectionBehavior = platform::WindowCollectionBehavior::canJoinAllSpaces |
                                                         platform::WindowCollectionBehavior::stationary |
                                                         platform::WindowCollectionBehavior::ignoresCycle;
// The titled style is not part of this mask: showPipWindow adds it unless the settings hide the
// title bar.
constexpr std::uint64_t kPipStyle =
    platform::WindowStyle::closable | platform::WindowStyle::miniaturizable | platform::WindowStyle::resizable;

// Only exactly 90 or 270 swap the sides; 0, 180 and any other value keep them.
bool isQuarterTurn(float degrees) { return degrees == 90 || degrees == 270; }

// One name per display, built from its prefsId, so each display's window frame is kept apart from
// the others.
std::string pipAutosaveName(const Display& display) { return "ovpip-" + display.prefsId(); }

}  // namespace

// Multiplies the display's pixel size by the crop's size fractions, ignoring its origin, then
// swaps the sides for a quarter turn. Example: 2560×1440 with a 0.5×0.5 crop gives 1280×720, and
// at 90 degrees 720×1280.
PixelSize StreamWindows::pipContentSize() const {
  // The window fits the picture the capture takes (the whole display for a
  // crop that is no usable area).
  float widthFactor = 1.0f, heightFactor = 1.0f;
  // A stored crop with a non-finite fraction falls back to factors of 1, the whole display. Sizes
  // above 1 are clamped to it.
  if (display_.prefsBool(PrefKey::isPipWindowPartial)) {
    if (const auto crop = usableCrop(storedCrop(display_, kPipCropKeys))) {
      widthFactor = static_cast<float>(crop->width);
      heightFactor = static_cast<float>(crop->height);
    }
  }
  // The cast truncates toward zero, so a crop narrower than one pixel yields 0, and
  // applyPipWindowSettings then skips the aspect fit.
  const auto w = static_cast<std::int64_t>(static_cast<float>(display_.currentMode.pixelWidth) * widthFactor);
  const auto h = static_cast<std::int64_t>(static_cast<float>(display_.currentMode.pixelHeight) * heightFactor);
  if (isQuarterTurn(display_.prefsFloat(PrefKey::pipRotateBy))) return {h, w};
  return {w, h};
}

void StreamWindows::configurePipStreamController(StreamViewController& controller) const {
  controller.displayId = display_.identifier;
  controller.hideCursor = display_.prefsBool(PrefKey::isPipWindowCursorHidden);
  controller.isFlipVertical = display_.prefsBool(PrefKey::isPipFlipVertical);
  controller.isFlipHorizontal = display_.prefsBool(PrefKey::isPipFlipHorizontal);
  controller.width = static_cast<std::int64_t>(kPipViewWidth);
  // Callers make sure the pixel width is not 0.
  const float pixelWidth = static_cast<float>(display_.currentMode.pixelWidth);
  const float pixelHeight = static_cast<float>(display_.currentMode.pixelHeight);
  controller.height =
      display_.currentMode.pixelWidth == 0 ? 0 : static_cast<std::int64_t>(pixelHeight * (kPipViewWidth / pixelWidth));
  // The output is the display's full pixel size; the controller narrows it by the crop when it
  // starts the capture.
  controller.outputWidth = display_.currentMode.pixelWidth;
  controller.outputHeight = display_.currentMode.pixelHeight;
  copyStreamCrop(display_, kPipCropKeys, controller);
}

void StreamWindows::showPipWindow() {
  // Showing again only brings the open window up to date, with animation and without restoring the
  // saved frame.
  if (pipWindow) {
    log("We already have a PIP window for " + display_.name);
    applyPipWindowSettings({});
    return;
  }
  // The view's height is the display's aspect times its width: without a
  // pixel size there is no picture to fit.
  if (display_.currentMode.pixelWidth == 0 || display_.currentMode.pixelHeight == 0) {
    log("No PIP window for " + display_.name + ", the display reports a pixel size of 0");
    return;
  }
  log("Creating PIP window for " + display_.name);
  const std::uint64_t style =
      kPipStyle | (display_.prefsBool(PrefKey::isPipWindowHideTitlebar) ? 0 : platform::WindowStyle::titled);
  auto window = platform::Window::create(platform::Rect{}, style, platform::BackingStore::buffered, true);
  window->hasShadow = true;
  window->isMovableByWindowBackground = true;
  window->title = display_.name;
  window->backgroundColor = platform::Color::black();
  // Only the fixed-aspect mode sets the first aspect; applyPipWindowSettings then fits the frame
  // to the content.
  if (!display_.prefsBool(PrefKey::isPipWindowFreeAspect)) {
    const PixelSize content = pipContentSize();
    window->aspectRatio = platform::Size{static_cast<double>(content.width), static_cast<double>(content.height)};
  }
  auto controller = std::make_shared<StreamViewController>();
  // As delegate, the controller lays the picture out again on each resize or move, and its close
  // handling only orders the window out.
  window->setDelegate(controller);
  configurePipStreamController(*controller);
  // Loads the controller's view, sizes the window to it and starts the capture.
  window->setContentViewController(controller);
  // The window controller only shows the window; the display holds the window.
  platform::WindowController windowController(window);
  // Closing does not release the window while the display holds it; destroyPipWindow switches this
  // on before it closes the window.
  window->isReleasedWhenClosed = false;
  window->center();
  windowController.showWindow();
  window->orderFrontRegardless();
  pipWindow = window;
  // The first apply sets the autosave name, which brings back a frame kept from an earlier window.
  // It skips animation because the window is only now appearing.
  applyPipWindowSettings({.restoreFrame = true, .noAnimation = true});
}

// Does nothing without a window. fit chooses whether the saved frame is restored, whether changes
// animate, and which side is kept when the frame is fitted to the aspect.
void StreamWindows::applyPipWindowSettings(const PipWindowFit& fit) {
  if (!pipWindow) return;
  auto& window = *pipWindow;
  const auto animate = fit.noAnimation ? platform::Animate::no : platform::Animate::yes;
  const bool freeAspect = display_.prefsBool(PrefKey::isPipWindowFreeAspect);
  const bool hideTitlebar = display_.prefsBool(PrefKey::isPipWindowHideTitlebar);

  window.title = display_.displayedName();
  window.orderFrontRegardless();

  const float rotateBy = display_.prefsFloat(PrefKey::pipRotateBy);
  // Lays out again only when the rotation differs from the last one applied. A change of 90 or 270
  // degrees, such as 0→90 or 270→0, swaps the frame's width and height; 0→180 keeps them.
  if (auto controller = streamViewController(pipWindow); controller && tempPipLastRotateBy != rotateBy) {
    controller->layoutStream(rotateBy);
    const float turn = std::fabs(rotateBy - tempPipLastRotateBy);
    if (!freeAspect && !window.isFullScreen() && (turn == 90 || turn == 270)) {
      const platform::Rect f = window.frame();
      window.setFrame(platform::makeRect(f.origin.x, f.origin.y, f.size.height, f.size.width), platform::Redraw::yes,
                      animate);
    }
    tempPipLastRotateBy = rotateBy;
  }

  // The shadow is dropped only when free aspect, a hidden title bar and the hide-shadow setting
  // are all on.
  window.hasShadow = !(freeAspect && hideTitlebar && display_.prefsBool(PrefKey::isPipWindowHideShadow));
  // Each branch passes the mask through the opposite title state before it settles, so the style
  // is set twice even when it already had the wanted state.
  if (hideTitlebar) {
    window.setStyleMask(window.styleMask() | platform::WindowStyle::titled);
    window.setStyleMask(window.styleMask() & ~platform::WindowStyle::titled);
  } else {
    window.setStyleMask(window.styleMask() & ~platform::WindowStyle::titled);
    window.setStyleMask(window.styleMask() | platform::WindowStyle::titled);
  }

  if (fit.restoreFrame) window.setFrameAutosaveName(pipAutosaveName(display_));

  if (!freeAspect) {
    const PixelSize content = pipContentSize();
    // A crop of no width or height has no aspect to fit to.
    if (content.width > 0 && content.height > 0) {
      const double contentWidth = static_cast<double>(content.width);
      const double contentHeight = static_cast<double>(content.height);
      const platform::Rect f = window.frame();
      // The title bar's height is the frame's height minus the content's height, 0 without a title
      // bar; only the content is fitted to the aspect.
      const double titleBar = f.size.height - window.contentRectForFrame(f).size.height;
      const double frameWidth = f.size.width, frameHeight = f.size.height - titleBar;
      double newWidth = 0, newContentHeight = 0;
      // The width is kept when fit asks for it or, with neither side asked for, when the content
      // area is wider than tall. Example: a frame of 800×600 with a 28-point title bar and
      // 1920×1080 content becomes 800 wide, content 450 high, frame 478 high.
      if (fit.keepWidth || (!fit.keepHeight && frameWidth > frameHeight)) {
        newWidth = frameWidth;
        newContentHeight = contentHeight / contentWidth * frameWidth;
      } else {
        newContentHeight = frameHeight;
        newWidth = contentWidth / contentHeight * frameHeight;
      }
      // The origin moves so that the frame's top edge (maxY) stays where it was, and the window
      // shrinks or grows downward.
      window.setFrame(platform::makeRect(f.minX(), f.maxY() - newContentHeight - titleBar, newWidth,
                                         newContentHeight + titleBar),
                      platform::Redraw::yes, animate);
      window.contentAspectRatio = platform::Size{contentWidth, contentHeight};
    }
  }

  const std::int64_t priority = display_.prefsInteger(PrefKey::pipWindowPriority);
  // Priority 2 means the shielding level with the all-spaces behaviour; 1 means the modal-panel
  // level; 0 and any other value mean the normal level.
  if (priority == 2) {
    window.level = platform::shieldingWindowLevel();
    window.collectionBehavior = kPipAboveAllCollectionBehavior;
  } else {
    window.level = priority == 1 ? platform::WindowLevel::modalPanel : platform::WindowLevel::normal;
    window.collectionBehavior = kPipCollectionBehavior;
  }

  const float alpha = display_.prefsFloat(PrefKey::pipWindowAlpha);
  // An alpha of 0 leaves the window's alpha as it was, so this setting never makes the window
  // fully transparent.
  if (alpha != 0) window.setAlphaValue(alpha);
}

// Restarts the capture with the current settings, only for an open window on a display with a
// non-zero pixel size. The old stream is stopped first because startStream replaces it without
// stopping it.
void StreamWindows::restartPipStream() {
  if (display_.currentMode.pixelWidth == 0 || display_.currentMode.pixelHeight == 0) return;
  auto controller = streamViewController(pipWindow);
  if (!controller) return;
  controller->stopStream();
  configurePipStreamController(*controller);
  controller->startStream();
  controller->layoutStream(kKeepRotation);
}

void StreamWindows::destroyPipWindow() {
  if (!pipWindow) return;
  log("Destroying PIP window for " + display_.name);
  // The capture stops before the window goes, as the stream controller's owner must do.
  if (auto controller = streamViewController(pipWindow)) controller->stopStream();
  // Unlike the setting made in showPipWindow, this time closing releases the window.
  pipWindow->isReleasedWhenClosed = true;
  pipWindow->close();
  keepClosedWindow(pipWindow);
  pipWindow.reset();
  // Resets the last rotation so that the next window's first apply compares against 0 and lays out
  // any non-zero rotation.
  tempPipLastRotateBy = 0;
}

}  // namespace orvane
