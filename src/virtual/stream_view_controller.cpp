#include "virtual/stream_view_controller.h"

#include <cmath>
#include <numbers>

#include "base/log.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/transform3d.h"

namespace orvane {
namespace {

bool streamIsQuarterTurn(double degrees) { return degrees == 90 || degrees == 270; }

// The subview's size inside a view of VW × VH.
platform::Size subviewSize(const StreamViewController& c, double viewWidth, double viewHeight) {
  if (!c.isFixedAspect) return {viewWidth, viewHeight};
  const auto crop = c.captureCrop();
  double contentWidth = static_cast<double>(c.width) * (crop ? crop->width : 1.0);
  double contentHeight = static_cast<double>(c.height) * (crop ? crop->height : 1.0);
  log("Stream width/height - " + describe(contentWidth), contentHeight);
  if (streamIsQuarterTurn(c.rotation)) std::swap(contentWidth, contentHeight);
  // A side of 0 (a sliver of a crop, a view not sized yet) has no aspect to
  // keep: the picture fills the view rather than taking an endless size.
  if (contentWidth <= 0 || contentHeight <= 0 || viewWidth <= 0 || viewHeight <= 0) return {viewWidth, viewHeight};
  if (contentWidth / contentHeight > viewWidth / viewHeight)
    return {viewWidth, contentHeight * viewWidth / contentWidth};
  return {contentWidth * viewHeight / contentHeight, viewHeight};
}

}  // namespace

StreamViewController::StreamViewController() : streamSubView(std::make_shared<platform::View>()) {
  streamSubView->setWantsLayer(true);
}

std::shared_ptr<platform::View> StreamViewController::loadView() {
  auto view = std::make_shared<platform::View>(
      platform::makeRect(0, 0, static_cast<double>(width), static_cast<double>(height)));
  view->addSubview(streamSubView);
  return view;
}

void StreamViewController::viewDidLoad() {
  layoutStream(kKeepRotation);
  startStream();
}

void StreamViewController::layoutStream(std::optional<double> newRotation) {
  if (newRotation) rotation = *newRotation;
  // Laid out once the view exists: loading it lays it out.
  if (!isViewLoaded()) return;
  const platform::Rect viewFrame = view()->frame();
  const double viewWidth = viewFrame.maxX(), viewHeight = viewFrame.maxY();
  const platform::Size size = subviewSize(*this, viewWidth, viewHeight);

  double x = (viewWidth - size.width) * 0.5;
  if (streamSubViewHorizontalLocation == Direction::left) x = 0;
  if (streamSubViewHorizontalLocation == Direction::right) x = viewWidth - size.width;
  double y = (viewHeight - size.height) * 0.5;
  if (streamSubViewVerticalLocation == Direction::bottom) y = 0;
  if (streamSubViewVerticalLocation == Direction::top) y = viewHeight - size.height;
  streamSubView->setFrameSize(size);
  streamSubView->setFrameOrigin({x, y});

  const auto& layer = streamSubView->layer();
  if (!layer) return;
  layer->anchorPoint = {0.5, 0.5};
  layer->position = {x + size.width * 0.5, y + size.height * 0.5};

  using platform::Transform3D;
  Transform3D transform = rotation == 0 ? Transform3D::identity()
                                        : Transform3D::makeRotation(rotation / 180 * std::numbers::pi, 0, 0, 1);
  if (isFlipHorizontal || isFlipVertical)
    transform = Transform3D::scale(transform, isFlipHorizontal ? -1 : 1, isFlipVertical ? -1 : 1, 1);
  // The quarter-turned picture is stretched back over the subview; a subview
  // without area has nothing to stretch.
  if (streamIsQuarterTurn(rotation) && size.width > 0 && size.height > 0)
    transform = Transform3D::scale(transform, size.height / size.width, size.width / size.height, 1);
  if (underscan != 1.0) transform = Transform3D::scale(transform, underscan, underscan, 1);
  layer->transform = transform;
}

void StreamViewController::startStream() {
  std::shared_ptr<Display> source = displayId ? displayWithID(*displayId) : nullptr;
  if (source) {
    platform::Dictionary properties{{platform::DisplayStreamProperty::showCursor, platform::Value(!hideCursor)}};
    double outWidth = static_cast<double>(outputWidth), outHeight = static_cast<double>(outputHeight);
    // The crop's sizes are at most the source's, so the capture is never
    // larger than the uncropped one.
    if (const auto crop = captureCrop()) {
      const double w = source->currentMode.width, h = source->currentMode.height;
      properties[platform::DisplayStreamProperty::sourceRect] = platform::Value(platform::rectDictionary(
          platform::makeRect(crop->originX * w, crop->originY * h, w * crop->width, h * crop->height)));
      outWidth = std::trunc(outWidth * crop->width);
      outHeight = std::trunc(outHeight * crop->height);
    }
    // A size of 0 (a crop of no width or height) asks for nothing the window server can make.
    const auto pixels = [](double v) { return v > 0 ? static_cast<std::size_t>(v) : std::size_t{0}; };
    // The handler holds the controller weakly: the window owns it, and the
    // owner stops the capture before it lets the window go.
    std::weak_ptr<platform::ViewController> weakSelf = weak_from_this();
    stream = platform::DisplayStream::create(
        *displayId, pixels(outWidth), pixels(outHeight), platform::kPixelFormatBGRA, properties, platform::mainQueue(),
        [weakSelf](platform::DisplayStreamFrameStatus, std::uint64_t, const std::shared_ptr<platform::Surface>& surface,
                   const platform::DisplayStreamUpdate*) {
          if (auto self = weakSelf.lock()) static_cast<StreamViewController&>(*self).handleFrame(surface);
        });
    justStarted = true;
    if (stream) stream->start();
  }
  layoutStream(kKeepRotation);
}

std::optional<CropArea> StreamViewController::captureCrop() const {
  if (!isPartial) return std::nullopt;
  return usableCrop({partialOriginX, partialOriginY, partialWidth, partialHeight});
}

void StreamViewController::stopStream() {
  if (!stream) return;
  stream->stop();
  stream.reset();
}

void StreamViewController::handleFrame(const std::shared_ptr<platform::Surface>& surface) {
  if (!surface || isPaused) return;
  if (const auto& layer = streamSubView->layer()) layer->contents = surface;
  if (justStarted) {
    layoutStream(kKeepRotation);
    justStarted = false;
  }
}

void StreamViewController::windowDidResize(platform::Window&) { layoutStream(kKeepRotation); }
void StreamViewController::windowDidMove(platform::Window&) { layoutStream(kKeepRotation); }

bool StreamViewController::windowShouldClose(platform::Window& window) {
  window.orderOut();
  return false;
}

std::shared_ptr<StreamViewController> streamViewController(const std::shared_ptr<platform::Window>& window) {
  if (!window) return nullptr;
  return std::dynamic_pointer_cast<StreamViewController>(window->contentViewController());
}

}  // namespace orvane
