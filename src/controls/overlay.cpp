/*
 * Dims a display by covering its screen with a black, click-through window whose content alpha is
 * 1 minus the software brightness. The windows live in one process-wide map keyed by display ID.
 * overlayWindow creates a display's window on first use, and refresh and updateOverlays fit each
 * window to its screen's frame. A display that mirrors another gets no window. Every close goes
 * through closeOverlayWindow, which passes the window to keepClosedWindow, erases its map entry
 * and then closes it.
 */
#include "controls/overlay.h"

#include <cstdio>

#include "base/app_state.h"
#include "base/log.h"
#include "controls/pass_services.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/graphics/displays.h"
#include "platform/graphics/window_levels.h"
#include "ui/controller_slider.h"

namespace orvane {
namespace {

// The device is held weakly, so this is empty once the device is gone or when it is not a Display;
// the callers then do nothing.
std::shared_ptr<Display> overlayDisplay(const std::weak_ptr<Device>& device) {
  return std::dynamic_pointer_cast<Display>(device.lock());
}

// Every overlay shows on all spaces, stays put and is left out of window cycling.
constexpr std::uint64_t kOverlayCollectionBehavior = platform::WindowCollectionBehavior::canJoinAllSpaces |
                                                     platform::WindowCollectionBehavior::stationary |
                                                     platform::WindowCollectionBehavior::ignoresCycle;

void closeOverlayWindow(std::uint32_t displayID) {
  auto& windows = overlayWindows();
  auto it = windows.find(displayID);
  if (it == windows.end()) return;
  log("Destroying overlay for display " + describe(displayID));
  // A local reference is taken before the erase, so removing the map entry cannot drop the last
  // reference before close runs.
  auto window = it->second;
  keepClosedWindow(window);
  windows.erase(it);
  window->close();
}

}  // namespace

std::map<std::uint32_t, std::shared_ptr<platform::Window>>& overlayWindows() {
  static std::map<std::uint32_t, std::shared_ptr<platform::Window>> windows;
  return windows;
}

void resetOverlayWindows() { overlayWindows().clear(); }

std::shared_ptr<Overlay> Overlay::make(const std::shared_ptr<Device>& device) {
  std::shared_ptr<Overlay> overlay(new Overlay());
  overlay->device = device;
  constexpr Control c = Control::softwareBrightness;
  // Brightness runs from 0 to 1, and 1 is neutral: at 1 the content alpha is 0 and nothing is
  // dimmed.
  overlay->record(c) = {.value = 1, .minValue = 0, .maxValue = 1, .neutralValue = 1, .icon = "sun.dust.fill"};
  auto slider = ControllerSlider::create(
      overlay, c, std::nullopt,
      [](float v) {
        char buf[32];
        // The slider shows the value as a whole percentage, e.g. 0.35 shows as "35%".
        std::snprintf(buf, sizeof buf, "%.0f%%", v * 100.0f);
        return std::string(buf);
      },
      "Brightness (Overlay):");
  slider->setRange(std::nullopt, std::nullopt);
  slider->minScrollWheelValue = 0.15f;
  slider->applyScrollWheelMinimum();
  overlay->restoreValues();
  return overlay;
}

Overlay::~Overlay() = default;

const std::vector<Control>& Overlay::supportedControls() const {
  static const std::vector<Control> list = {Control::softwareBrightness};
  return list;
}

const std::vector<Control>& Overlay::smoothedControls() const { return supportedControls(); }

bool Overlay::isAvailable() const {
  auto display = overlayDisplay(device);
  // When the device is gone there is no display, and the overlay still counts as available.
  return !(display && display->mirroring.isMirrorTarget);
}

void Overlay::applySeekerValues() {
  // With no seeker value the brightness is taken as 1, which gives an alpha of 0; a value of 0.25
  // gives an alpha of 0.75.
  const float b = recordOf(Control::softwareBrightness).seekerValue.value_or(1.0f);
  auto display = overlayDisplay(device);
  if (!display || isMirroringAnotherDisplay(display->identifier)) return;
  // overlayWindow creates a missing window, so applying a value is what first puts an overlay on
  // the screen.
  if (auto window = overlayWindow(display->identifier))
    if (auto& view = window->contentView()) view->setAlphaValue(1.0 - b);
}

void Overlay::refresh() {
  auto display = overlayDisplay(device);
  if (!display || isMirroringAnotherDisplay(display->identifier)) return;
  auto screen = screenForDisplayID(display->identifier);
  if (!screen) return;
  if (auto window = overlayWindow(display->identifier)) window->setFrame(screen->frame, platform::Redraw::yes);
}

bool isMirroringAnotherDisplay(std::uint32_t displayID) {
  // Only displays in a mirror set are checked; a result of 0 or the display's own ID means it
  // shows its own picture.
  if (!platform::displayIsInHardwareMirrorSet(displayID) && !platform::displayIsInMirrorSet(displayID)) return false;
  const std::uint32_t mirrored = platform::displayMirrorsDisplay(displayID);
  return mirrored != 0 && mirrored != displayID;
}

std::shared_ptr<platform::Window> overlayWindow(std::uint32_t displayID) {
  if (isMirroringAnotherDisplay(displayID)) return nullptr;
  auto& windows = overlayWindows();
  if (auto it = windows.find(displayID); it != windows.end()) return it->second;
  auto window = createOverlayWindow(displayID);
  // A null window, which happens when the display has no screen, is not stored, so the next call
  // tries to create it again.
  if (window) windows[displayID] = window;
  return window;
}

std::shared_ptr<platform::Window> createOverlayWindow(std::uint32_t displayID) {
  auto screen = screenForDisplayID(displayID);
  if (!screen) return nullptr;
  // The 10×1 starting rect is a placeholder that setFrame replaces with the screen's frame below.
  auto window = platform::Window::create(platform::makeRect(0, 0, 10, 1), platform::WindowStyle::borderless,
                                         platform::BackingStore::buffered, false);
  window->title = "Dimmer Overlay for Display " + describe(displayID);
  window->isMovableByWindowBackground = false;
  window->backgroundColor = platform::Color::clear();
  window->isOpaque = false;
  window->ignoresMouseEvents = true;
  window->level = platform::shieldingWindowLevel();
  window->orderFrontRegardless();
  window->collectionBehavior = kOverlayCollectionBehavior;
  window->setFrame(screen->frame, platform::Redraw::yes);
  if (auto& view = window->contentView()) {
    view->setWantsLayer(true);
    // The content starts fully transparent, so a new window does not darken the screen until
    // applySeekerValues sets the alpha.
    view->setAlphaValue(0);
    if (view->layer()) view->layer()->backgroundColor = platform::Color::black();
    view->setNeedsDisplay();
  }
  log("Overlay created for display " + describe(displayID));
  return window;
}

void updateOverlays() {
  // The loop runs over a copy because closeOverlayWindow erases entries from the live map.
  const auto copy = overlayWindows();
  for (const auto& [displayID, window] : copy) {
    if (auto screen = screenForDisplayID(displayID))
      window->setFrame(screen->frame, platform::Redraw::yes);
    else
      closeOverlayWindow(displayID);
  }
}

bool destroyOverlay(std::uint32_t displayID) {
  if (!overlayWindows().count(displayID)) return false;
  closeOverlayWindow(displayID);
  return true;
}

bool destroyAllOverlays() {
  const auto copy = overlayWindows();
  bool destroyed = false;
  for (const auto& [displayID, window] : copy) {
    log("Attempting to destory overlay for display " + describe(displayID));
    // destroyOverlay is called first, so the short-circuit `||` never skips it once one overlay is
    // already destroyed.
    destroyed = destroyOverlay(displayID) || destroyed;
  }
  log(destroyed ? "Destroyed all overlays" : "No overlays were found to be destroyed");
  return destroyed;
}

std::shared_ptr<Overlay> overlayController(const Device& device) { return firstController<Overlay>(device); }

void removeOverlayControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device) {
  removeControllersOfType<Overlay>(snapshot, device);
}

}  // namespace orvane
