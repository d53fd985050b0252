// The app-wide colour enforcer window: one point in size, nearly transparent,
// placed on the display whose tables are written and nudged after every write,
// with an extended-dynamic-range Metal layer while a display needs one.
#include <algorithm>

#include "base/log.h"
#include "base/prefs.h"
#include "controls/color.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/graphics/color_space.h"
#include "platform/graphics/displays.h"

namespace orvane {
namespace {

// gWindow and gLayer are created together by updateColorEnforcerWindow and both dropped by
// closeColorEnforcerWindow; the layer exists from creation but reaches the window's view only
// through setColorEnforcerLayer.
std::shared_ptr<platform::Window> gWindow;
std::shared_ptr<platform::MetalLayer> gLayer;

// nudgeColorEnforcerWindow flips the alpha between these two values, so each call changes what the
// window shows while it stays nearly invisible.
constexpr double kEnforcerAlpha = 0.003;
constexpr double kEnforcerNudgedAlpha = 0.006;
constexpr int kEnforcerLevel = 1000;

bool turnsOffEDRWhenNotNeeded() { return appPrefsBool(PrefKey::turnOffEDRWhenNoXDRUpscaleNeeded); }

}  // namespace

std::shared_ptr<platform::Window> colorEnforcerWindow() { return gWindow; }

std::shared_ptr<platform::Window> updateColorEnforcerWindow() {
  // Created once; every later call, including those from the place, nudge and layer functions,
  // gets the same window.
  if (gWindow) return gWindow;
  auto window = platform::Window::create(platform::makeRect(0, 0, 1, 1), platform::WindowStyle::borderless,
                                         platform::BackingStore::buffered, false);
  auto layer = std::make_shared<platform::MetalLayer>();
  layer->wantsExtendedDynamicRangeContent = true;
  layer->pixelFormat = "rgba16Float";  // 115
  layer->colorspace = platform::ColorSpace(platform::ColorSpaceName::extendedLinearSRGB).description();
  layer->backgroundColor = platform::Color::black();
  const auto background = platform::colorSpaceCreateWithName(platform::ColorSpaceName::extendedSRGB);
  layer->backgroundColorspace = (background ? *background : platform::ColorSpace(platform::ColorSpaceName::deviceRGB))
                                    .description();
  gLayer = layer;
  window->title = "Color Enforcer Window";
  window->isMovableByWindowBackground = false;
  window->backgroundColor = platform::Color::black();
  window->setAlphaValue(kEnforcerAlpha);
  window->ignoresMouseEvents = true;
  window->level = kEnforcerLevel;
  window->orderFrontRegardless();
  window->collectionBehavior =
      platform::WindowCollectionBehavior::canJoinAllSpaces | platform::WindowCollectionBehavior::stationary;
  // gWindow is set before the layer step below because setColorEnforcerLayer calls back into this
  // function, which would otherwise create a second window.
  gWindow = window;
  // The layer goes in at creation when the turn-off-EDR preference is clear and an XDR-class
  // display exists, or, whatever the preference, when a non-Apple display is in HDR mode.
  bool install = false;
  if (!turnsOffEDRWhenNotNeeded())
    for (auto& display : allDisplays())
      if (isXDRClassDisplay(*display)) install = true;
  if (!install)
    for (auto& display : allDisplays())
      if (isNonAppleDisplayInHDRMode(*display)) install = true;
  if (install) setColorEnforcerLayer(EnforcerLayer::install);
  log("Color enforcer window created");
  return window;
}

bool setColorEnforcerLayer(EnforcerLayer mode) {
  auto window = updateColorEnforcerWindow();
  auto view = window ? window->contentView() : nullptr;
  if (!view) return false;
  // Returns true only after installing; removing the layer, and a window without a content view,
  // both give false.
  if (mode == EnforcerLayer::install) {
    view->setWantsLayer(true);
    view->setLayer(gLayer);
    return true;
  }
  view->setWantsLayer(false);
  view->setLayer(nullptr);
  return false;
}

void Color::updateEDREnforcement() {
  // With the preference clear this does nothing, and the layer keeps the state that creation or an
  // earlier call gave it.
  if (!turnsOffEDRWhenNotNeeded()) return;
  bool needed = false;
  for (auto& display : allDisplays()) {
    // An XDR-class display needs the layer only while some channel's current table peak is above
    // 1.01.
    if (isXDRClassDisplay(*display))
      if (auto color = colorController(*display))
        if (std::max({color->red.currentPeak, color->green.currentPeak, color->blue.currentPeak}) > 1.01f)
          needed = true;
    if (isNonAppleDisplayInHDRMode(*display)) needed = true;
  }
  setColorEnforcerLayer(needed ? EnforcerLayer::install : EnforcerLayer::remove);
}

void placeColorEnforcerWindow(std::uint32_t displayID) {
  auto window = updateColorEnforcerWindow();
  if (!window) return;
  const platform::Rect zoom = accessibilityZoomRect();
  const platform::Rect desktop = globalDisplayBounds;
  const platform::Rect bounds = platform::displayBounds(displayID);
  // A desktop with no area leaves the window where it is, which also keeps the divisions below
  // from dividing by zero.
  if (desktop.size.width <= 0 || desktop.size.height <= 0) return;
  // s maps desktop distances into the zoom rectangle: with a desktop 2880 wide and a zoom
  // rectangle 1440 wide, a display at x 1440 lands 720 past the zoom origin; heights use their own
  // ratio.
  const double s = zoom.size.width / desktop.size.width;
  const platform::Rect shown = platform::makeRect(
      zoom.origin.x + (bounds.origin.x - desktop.origin.x) * s, zoom.origin.y + (bounds.origin.y - desktop.origin.y) * s,
      zoom.size.width * bounds.size.width / desktop.size.width,
      zoom.size.height * bounds.size.height / desktop.size.height);
  // The window goes to the first display, in allDisplays order, whose bounds meet the mapped
  // rectangle, at the corner of the overlap.
  for (auto& display : allDisplays()) {
    const platform::Rect other = platform::displayBounds(display->identifier);
    if (!other.intersects(shown)) continue;
    const platform::Rect overlap = other.intersection(shown);
    // The y origin is flipped against the desktop height: an overlap at y 100 and 900 high on a
    // 1080-high desktop gives 80.
    window->setFrameOrigin({overlap.minX(), desktop.size.height - (overlap.minY() + overlap.size.height)});
    window->orderFrontRegardless();
    return;
  }
}

void nudgeColorEnforcerWindow() {
  auto window = updateColorEnforcerWindow();
  if (!window) return;
  window->setAlphaValue(window->alphaValue() == kEnforcerAlpha ? kEnforcerNudgedAlpha : kEnforcerAlpha);
}

void closeColorEnforcerWindow() {
  if (gWindow) {
    // gWindow is emptied before close runs, so colorEnforcerWindow already reports no window
    // during the close.
    auto window = std::move(gWindow);
    gWindow.reset();
    window->close();
  }
  gLayer.reset();
}

}  // namespace orvane
