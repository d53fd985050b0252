#include "platform/sim/display_streams.h"

#include <cmath>

#include "platform/graphics/detail/window_server.h"

namespace platform::sim {

using graphics_detail::SimDisplay;
using graphics_detail::StreamAccess;
using graphics_detail::StreamEntry;
using graphics_detail::WindowServer;
using State = DisplayStreamRecord::State;

namespace {

// Queues one frame to the stream; false when it does not run.
bool deliver(WindowServer& s, StreamEntry& e, DisplayStreamFrameStatus status, std::optional<Size> surfaceSize) {
  if (status == DisplayStreamFrameStatus::stopped) return false;
  if (e.record.state != State::running || e.record.sourceGone || e.stopCallQueued) return false;
  const SimDisplay* d = s.find(e.record.display);
  auto stream = e.stream.lock();
  if (!d || !stream) return false;
  std::shared_ptr<Surface> surface;
  DisplayStreamUpdate update;
  if (status == DisplayStreamFrameStatus::frameComplete) {
    const Rect bounds = s.bounds(*d);
    const Rect source = e.record.sourceRect.value_or(makeRect(0, 0, bounds.size.width, bounds.size.height));
    const double width = surfaceSize ? surfaceSize->width : static_cast<double>(e.record.outputWidth);
    const double height = surfaceSize ? surfaceSize->height : static_cast<double>(e.record.outputHeight);
    surface = std::make_shared<Surface>(s.nextSurface++, static_cast<std::size_t>(std::max(0.0, width)),
                                        static_cast<std::size_t>(std::max(0.0, height)), e.record.pixelFormat,
                                        d->id, source);
    update.dirtyRects.push_back(makeRect(0, 0, width, height));
  }
  StreamAccess::queue(stream, status, std::move(surface), update);
  return true;
}

}  // namespace

std::vector<DisplayStreamRecord> displayStreams() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  std::vector<DisplayStreamRecord> out;
  out.reserve(s.streams.size());
  for (auto& e : s.streams) out.push_back(e.record);
  return out;
}

std::optional<DisplayStreamRecord> displayStream(std::uint64_t id) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (StreamEntry* e = s.stream(id)) return e->record;
  return std::nullopt;
}

int runningStreamCount(DisplayID display) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  int count = 0;
  for (auto& e : s.streams)
    if (e.record.display == display && e.record.state == State::running) ++count;
  return count;
}

std::string streamStateName(DisplayStreamRecord::State state) {
  switch (state) {
    case State::created: return "created";
    case State::running: return "running";
    case State::stopped: return "stopped";
  }
  return "unknown";
}

std::string pixelFormatName(std::uint32_t format) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((format >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) return std::to_string(format);
    text += c;
  }
  return text;
}

bool deliverStreamFrame(std::uint64_t stream, DisplayStreamFrameStatus status, std::optional<Size> surfaceSize) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  StreamEntry* e = s.stream(stream);
  return e && deliver(s, *e, status, surfaceSize);
}

int deliverDisplayFrame(DisplayID display, DisplayStreamFrameStatus status) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  int reached = 0;
  for (auto& e : s.streams)
    if (e.record.display == display && deliver(s, e, status, std::nullopt)) ++reached;
  return reached;
}

void setDisplayStreamsRefused(bool refused) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.refuseStreams = refused;
}

}  // namespace platform::sim
