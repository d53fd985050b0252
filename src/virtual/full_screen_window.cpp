// The full-screen stream window of a display (the source): a borderless,
// shadowless window at the shielding level that covers another display (the
// target) and shows the source's live picture through a StreamViewController.
// While it streams, the target is in its default mode (unless the person
// turned that off) and, when the target was the main display, the source is
// main; ending the stream gives both back. A source streams onto one target,
// and a target shows one stream.
#include <memory>

#include "base/app_state.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "platform/graphics/cursor.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/window_levels.h"
#include "platform/widgets/window.h"
#include "platform/widgets/window_controller.h"
#include "virtual/stream_crop_settings.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// On every space, fixed in place, left out of window cycling.
constexpr std::uint64_t kFullScreenCollectionBehavior = platform::WindowCollectionBehavior::canJoinAllSpaces |
                                                        platform::WindowCollectionBehavior::stationary |
                                                        platform::WindowCollectionBehavior::ignoresCycle;
// Where the cursor goes on the source when a stream starts, from its top-left corner.
constexpr platform::Point kCursorOnSource{20, 20};

// The settings' location codes: 1 is the left (or top) edge, 2 the right (or
// bottom) edge, anything else the centre.
Direction horizontalLocation(std::int64_t code) {
  return code == 1 ? Direction::left : code == 2 ? Direction::right : Direction::center;
}
Direction verticalLocation(std::int64_t code) {
  return code == 1 ? Direction::top : code == 2 ? Direction::bottom : Direction::center;
}

bool isUnderscan(float value) { return value > 0 && value <= 1; }

}  // namespace

void StreamWindows::startFullScreenStream(std::uint32_t targetID) {
  // A repeat onto the same target keeps the main role and the mode the
  // running stream took, so that ending it later still gives them back.
  const bool alreadyOntoTarget = targetID != 0 && fullScreenWindowTargetDisplayID == targetID;
  if (!alreadyOntoTarget) destroyFullScreenStreamWindow();
  // A display that never had stream windows has no stream to end.
  for (const auto& other : allDisplays())
    if (other.get() != &display_ && other->streams && fullScreenTargetOf(*other) == targetID)
      streamWindows(*other).destroyFullScreenStreamWindow();
  if (targetID == 0) return;

  createFullScreenStreamWindow();
  if (!fullScreenWindow) return;
  if (!alreadyOntoTarget) fullScreenWindowIsMain = swapMainDisplayOrigin(targetID, display_.identifier);

  auto target = displayWithID(targetID);
  if (!target) {
    // Ending the stream at once gives back a main role it just took: the
    // target is recorded first so that the swap goes back to it.
    fullScreenWindowTargetDisplayID = targetID;
    destroyFullScreenStreamWindow();
    return;
  }
  if (!alreadyOntoTarget && !appPrefsBool(PrefKey::disableFullScreenTargetBestResolution)) {
    fullScreenTargetResolutionBefore = target->resolutionModeNumber;
    target->setResolution(target->referenceModes.defaultResolutionModeNumber);
  }

  if (auto screen = screenForDisplayID(targetID)) {
    fullScreenWindow->setFrame(screen->frame, platform::Redraw::yes);
    fullScreenWindow->orderFrontRegardless();
    platform::moveCursorToPoint(display_.identifier, kCursorOnSource);
    if (auto controller = streamViewController(fullScreenWindow)) controller->layoutStream(kKeepRotation);
  }
  // Without a screen the window stays where it was made; the target is kept all the same.
  fullScreenWindowTargetDisplayID = targetID;
}

void StreamWindows::destroyFullScreenStreamWindow() {
  if (fullScreenWindowIsMain) {
    swapMainDisplayOrigin(display_.identifier, fullScreenWindowTargetDisplayID);
    fullScreenWindowIsMain = false;
  }
  if (fullScreenTargetResolutionBefore != 0) {
    // A target that has gone keeps no mode to give back.
    if (auto target = displayWithID(fullScreenWindowTargetDisplayID))
      target->setResolution(fullScreenTargetResolutionBefore);
    fullScreenTargetResolutionBefore = 0;
  }
  fullScreenWindowTargetDisplayID = 0;
  if (!fullScreenWindow) return;
  log("Destroying full screen stream window for " + display_.name);
  if (auto controller = streamViewController(fullScreenWindow)) controller->stopStream();
  fullScreenWindow->isReleasedWhenClosed = true;
  fullScreenWindow->close();
  keepClosedWindow(fullScreenWindow);
  fullScreenWindow.reset();
  tempFullScreenWindowRotateBy = 0;
}

void StreamWindows::createFullScreenStreamWindow() {
  if (fullScreenWindow) {
    log("We already have a full screen window for " + display_.name);
  } else {
    auto window =
        platform::Window::create(platform::Rect{}, platform::WindowStyle::borderless, platform::BackingStore::buffered,
                                 true);
    window->hasShadow = false;
    window->isMovableByWindowBackground = false;
    window->title = display_.name;
    window->level = platform::shieldingWindowLevel();
    window->collectionBehavior = kFullScreenCollectionBehavior;
    window->backgroundColor = platform::Color::black();
    // The controller is the window's content, not its delegate: the window
    // is placed by this display, never moved or closed by the person.
    auto controller = std::make_shared<StreamViewController>();
    configureFullScreenStreamController(*controller);
    // Loads the controller's view, sizes the window to it and starts the capture.
    window->setContentViewController(controller);
    // The window controller only shows the window; the display holds the window.
    platform::WindowController windowController(window);
    window->isReleasedWhenClosed = false;
    window->center();
    windowController.showWindow();
    fullScreenWindow = window;
  }
  applyFullScreenWindowSettings();
}

void StreamWindows::applyFullScreenWindowSettings() {
  auto controller = streamViewController(fullScreenWindow);
  if (!controller) return;
  controller->isFixedAspect = !display_.prefsBool(PrefKey::isFullScreenWindowFreeAspect);
  controller->streamSubViewHorizontalLocation =
      horizontalLocation(display_.prefsInteger(PrefKey::fullScreenWindowHorizontalLocation));
  controller->streamSubViewVerticalLocation =
      verticalLocation(display_.prefsInteger(PrefKey::fullScreenWindowVerticalLocation));
  controller->layoutStream(display_.prefsFloat(PrefKey::fullScreenWindowRotateBy));
}

void StreamWindows::configureFullScreenStreamController(StreamViewController& controller) const {
  controller.displayId = display_.identifier;
  controller.isFullScreenStream = true;
  controller.hideCursor = display_.prefsBool(PrefKey::isFullScreenWindowCursorHidden);
  controller.isFlipVertical = display_.prefsBool(PrefKey::isFullScreenWindowFlipVertical);
  controller.isFlipHorizontal = display_.prefsBool(PrefKey::isFullScreenWindowFlipHorizontal);
  // The picture keeps the aspect of the source in points; the capture takes its pixels.
  controller.width = display_.currentMode.width;
  controller.height = display_.currentMode.height;
  controller.outputWidth = display_.currentMode.pixelWidth;
  controller.outputHeight = display_.currentMode.pixelHeight;
  // Never set (0), or a value no setter stores: no underscan.
  const float underscan = display_.prefsFloat(PrefKey::fullScreenWindowUnderscan);
  controller.underscan = isUnderscan(underscan) ? underscan : 1.0;
  copyStreamCrop(display_, kFullScreenCropKeys, controller);
}

void StreamWindows::updateFullScreenStream() {
  auto controller = streamViewController(fullScreenWindow);
  if (!controller) return;
  log("Updating full screen stream window for display " + describe(display_.identifier));
  controller->stopStream();
  configureFullScreenStreamController(*controller);
  if (auto screen = screenWithDisplayID(platform::screens(), fullScreenWindowTargetDisplayID)) {
    fullScreenWindow->setFrame(screen->frame, platform::Redraw::yes);
    controller->startStream();
  } else {
    destroyFullScreenStreamWindow();
  }
}

void StreamWindows::setFullScreenStreamUnderscan(float value) {
  if (!isUnderscan(value)) return;
  prefs().set(display_.prefsKey(PrefKey::fullScreenWindowUnderscan), platform::Value(value));
  if (auto controller = streamViewController(fullScreenWindow)) {
    controller->underscan = value;
    controller->layoutStream(kKeepRotation);
  }
}

}  // namespace orvane
