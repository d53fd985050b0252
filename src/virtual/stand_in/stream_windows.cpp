// Stand-in for the stream windows of a display until they are built: the
// picture-in-picture window is a plain window whose content is a stream
// controller of the display; restarting, re-fitting and updating only record
// the call with its arguments.
#include "base/log.h"
#include "display/display.h"
#include "platform/widgets/window.h"
#include "virtual/stand_in/recorded_calls.h"
#include "virtual/stream_view_controller.h"

namespace orvane {
namespace {

std::string flag(bool on) { return on ? "true" : "false"; }

}  // namespace

void Display::showPipWindow() {
  recordVirtualCall("showPipWindow", prefsId());
  if (!pipWindow) {
    pipWindow = platform::Window::create(platform::makeRect(0, 0, 480, 270), platform::WindowStyle::titled);
    auto stream = std::make_shared<StreamViewController>();
    stream->sourceDisplayID = identifier;
    setStreamViewController(pipWindow, stream);
    stream->startStream();
  }
  pipWindow->orderFront();
}

void Display::restartPipStream() {
  if (pixelWidth == 0 || pixelHeight == 0) return;
  auto stream = streamViewController(pipWindow);
  if (!stream) return;
  recordVirtualCall("restartPipStream", prefsId());
  stream->stopStream();
  stream->startStream();
}

void Display::applyPipWindowSettings(const PipWindowFit& fit) {
  recordVirtualCall("applyPipWindowSettings", prefsId(),
                    "restoreFrame " + flag(fit.restoreFrame) + " keepWidth " + flag(fit.keepWidth) + " keepHeight " +
                        flag(fit.keepHeight) + " noAnimation " + flag(fit.noAnimation));
}

void Display::updateFullScreenStream() { recordVirtualCall("updateFullScreenStream", prefsId()); }

}  // namespace orvane
