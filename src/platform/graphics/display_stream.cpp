#include "platform/graphics/display_stream.h"

#include <cmath>

#include "platform/core/clock.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/system/system_info.h"

namespace platform {

using graphics_detail::SimDisplay;
using graphics_detail::StreamAccess;
using graphics_detail::StreamEntry;
using graphics_detail::WindowServer;
using State = sim::DisplayStreamRecord::State;

std::string displayStreamFrameStatusName(DisplayStreamFrameStatus status) {
  switch (status) {
    case DisplayStreamFrameStatus::frameComplete: return "complete";
    case DisplayStreamFrameStatus::frameIdle: return "idle";
    case DisplayStreamFrameStatus::frameBlank: return "blank";
    case DisplayStreamFrameStatus::stopped: return "stopped";
  }
  return "unknown";
}

Dictionary rectDictionary(Rect rect) {
  return Dictionary{{"X", Value(rect.origin.x)},
                    {"Y", Value(rect.origin.y)},
                    {"Width", Value(rect.size.width)},
                    {"Height", Value(rect.size.height)}};
}

std::optional<Rect> rectFromDictionary(const Dictionary& dictionary) {
  double parts[4] = {};
  const char* keys[4] = {"X", "Y", "Width", "Height"};
  for (int i = 0; i < 4; ++i) {
    auto it = dictionary.find(keys[i]);
    if (it == dictionary.end() || it->second.isBool()) return std::nullopt;
    auto number = it->second.numberAsDouble();
    if (!number || !std::isfinite(*number)) return std::nullopt;
    parts[i] = *number;
  }
  return makeRect(parts[0], parts[1], parts[2], parts[3]);
}

namespace {

// The display time of a frame made now: nanoseconds since the Mac started.
std::uint64_t displayTimeNow() {
  double since = secondsSince1970();
  if (auto boot = kernelBootTime()) since -= static_cast<double>(boot->seconds) + boot->microseconds / 1e6;
  return since > 0 ? static_cast<std::uint64_t>(since * 1e9) : 0;
}

}  // namespace

void StreamAccess::queue(const std::shared_ptr<DisplayStream>& stream, DisplayStreamFrameStatus status,
                         std::shared_ptr<Surface> surface, std::optional<DisplayStreamUpdate> update) {
  const std::uint64_t time = displayTimeNow();
  stream->queue_.async([stream, status, surface = std::move(surface), update = std::move(update), time] {
    auto& s = WindowServer::shared();
    {
      std::lock_guard lock(s.mutex);
      StreamEntry* e = stream->generation_ == s.generation ? s.stream(stream->id_) : nullptr;
      if (!e || e->stopCallDelivered) return;
      if (status == DisplayStreamFrameStatus::stopped) e->stopCallDelivered = true;
      e->record.frames.push_back({status, surface ? surface->surfaceID() : 0u, time});
    }
    if (stream->handler_) stream->handler_(status, time, surface, update ? &*update : nullptr);
  });
}

std::shared_ptr<DisplayStream> DisplayStream::create(DisplayID display, std::size_t outputWidth,
                                                     std::size_t outputHeight, std::uint32_t pixelFormat,
                                                     const Dictionary& properties, Queue queue,
                                                     DisplayStreamFrameHandler handler) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  const SimDisplay* d = s.find(display);
  if (!d || !d->enabled || outputWidth == 0 || outputHeight == 0 || s.refuseStreams) return nullptr;
  StreamEntry e;
  e.record.id = s.nextStream++;
  e.record.display = display;
  e.record.outputWidth = outputWidth;
  e.record.outputHeight = outputHeight;
  e.record.pixelFormat = pixelFormat;
  if (auto it = properties.find(DisplayStreamProperty::showCursor); it != properties.end())
    if (auto shown = it->second.numberAsInteger()) e.record.showCursor = *shown != 0;
  if (auto it = properties.find(DisplayStreamProperty::sourceRect); it != properties.end())
    if (auto* form = it->second.asDictionary()) e.record.sourceRect = rectFromDictionary(*form);
  e.record.queueLabel = queue.label();
  auto stream = std::make_shared<DisplayStream>(e.record.id, s.generation, std::move(queue), std::move(handler));
  e.stream = stream;
  s.streams.push_back(std::move(e));
  return stream;
}

DisplayStream::~DisplayStream() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (generation_ != s.generation) return;
  if (StreamEntry* e = s.stream(id_)) e->record.released = true;
}

GraphicsStatus DisplayStream::start() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  StreamEntry* e = generation_ == s.generation ? s.stream(id_) : nullptr;
  if (!e || e->record.state == State::stopped || (e->record.state == State::created && !s.find(e->record.display)))
    return GraphicsStatus::failure;
  e->record.state = State::running;
  return GraphicsStatus::success;
}

GraphicsStatus DisplayStream::stop() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  StreamEntry* e = generation_ == s.generation ? s.stream(id_) : nullptr;
  if (!e) return GraphicsStatus::success;
  const bool wasRunning = e->record.state == State::running;
  e->record.state = State::stopped;
  if (wasRunning && !e->stopCallQueued) {
    e->stopCallQueued = true;
    StreamAccess::queue(shared_from_this(), DisplayStreamFrameStatus::stopped, nullptr, std::nullopt);
  }
  return GraphicsStatus::success;
}

}  // namespace platform
