#include "platform/graphics/display_stream.h"

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "platform/graphics/detail/display_picture.h"
#include "platform/graphics/detail/screen_changes.h"
#include "platform/graphics/detail/window_server.h"
#include "platform/system/system_info.h"

namespace platform {

using graphics_detail::PointerShown;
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

void StreamAccess::queueAfter(const std::shared_ptr<DisplayStream>& stream, double seconds,
                              std::function<void()> work) {
  stream->queue_.asyncAfter(seconds, std::move(work));
}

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
      auto& record = e->record;
      ++record.frameCount;
      record.frames.push_back({status, surface ? surface->surfaceID() : 0u, time});
      if (record.frames.size() > sim::DisplayStreamRecord::kKeptFrames) record.frames.pop_front();
    }
    if (stream->handler_) stream->handler_(status, time, surface, update ? &*update : nullptr);
  });
}

namespace graphics_detail {

namespace {

// The refresh interval of the display's current mode; a mode without a rate
// (some televisions and virtual displays report none) refreshes at 60 Hz.
double refreshInterval(const SimDisplay& d) {
  const double rate = d.modes.empty() ? 0 : d.modes[d.currentMode].refresh;
  return 1.0 / (rate > 0 ? rate : 60.0);
}

// Whether the stream's pictures record the pointer: those of a capture that shows the cursor.
PointerShown pointerShown(const StreamEntry& e) { return e.record.showCursor ? PointerShown::yes : PointerShown::no; }

// Delivers the changed picture to the stream, if it still captures, its
// picture is still changed (a frame the simulation gave meanwhile showed it)
// and the display shows other than the stream's last frame does. So a window
// showing its own display's frames (or two showing each other's) settles:
// once their pictures within pictures are as deep as pictures keep them, the
// next picture is the last one again.
void deliverChangedPicture(std::uint64_t streamID, std::uint64_t generation) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (generation != s.generation) return;
  StreamEntry* e = s.stream(streamID);
  if (!e) return;
  e->frameScheduled = false;
  if (!e->pictureChanged || !e->captures()) return;
  e->pictureChanged = false;
  const SimDisplay* d = s.find(e->record.display);
  if (!d) return;
  auto picture = takeDisplayPicture(s, *d, pointerShown(*e));
  if (e->lastPicture && *picture == *e->lastPicture) return;
  s.deliverFrame(*e, DisplayStreamFrameStatus::frameComplete, std::nullopt, std::move(picture));
}

}  // namespace

bool WindowServer::deliverFrame(StreamEntry& e, DisplayStreamFrameStatus status, std::optional<Size> surfaceSize,
                                std::shared_ptr<const DisplayPicture> picture) {
  if (status == DisplayStreamFrameStatus::stopped || !e.captures()) return false;
  const SimDisplay* d = find(e.record.display);
  auto stream = e.stream.lock();
  if (!d || !stream) return false;
  std::shared_ptr<Surface> surface;
  DisplayStreamUpdate update;
  if (status == DisplayStreamFrameStatus::frameComplete) {
    const Rect b = bounds(*d);
    const Rect source = e.record.sourceRect.value_or(makeRect(0, 0, b.size.width, b.size.height));
    const double width = surfaceSize ? surfaceSize->width : static_cast<double>(e.record.outputWidth);
    const double height = surfaceSize ? surfaceSize->height : static_cast<double>(e.record.outputHeight);
    // The frame keeps what the display shows now, whatever it shows later.
    if (!picture) picture = takeDisplayPicture(*this, *d, pointerShown(e));
    e.lastPicture = picture;
    surface = std::make_shared<Surface>(nextSurface++, static_cast<std::size_t>(std::max(0.0, width)),
                                        static_cast<std::size_t>(std::max(0.0, height)), e.record.pixelFormat, d->id,
                                        source, std::move(picture));
    update.dirtyRects.push_back(makeRect(0, 0, width, height));
    e.pictureChanged = false;
    e.lastFrameAt = secondsSinceReferenceDate();
  }
  StreamAccess::queue(stream, status, std::move(surface), update);
  return true;
}

void WindowServer::pictureChanged(DisplayID display, PictureChange what) {
  if (capturing.load() == 0) return;
  const SimDisplay* d = find(display);
  if (!d) return;
  const double now = secondsSinceReferenceDate();
  for (auto& e : streams) {
    if (e.record.display != display || !e.captures()) continue;
    if (what == PictureChange::pointer && !e.record.showCursor) continue;
    e.pictureChanged = true;
    auto stream = e.stream.lock();
    if (e.frameScheduled || !stream) continue;
    // At most one frame a refresh: a change soon after a frame waits for the next one.
    const double due = e.lastFrameAt ? *e.lastFrameAt + refreshInterval(*d) : now;
    e.frameScheduled = true;
    // Clamped to one refresh: a wall clock set back must not hold the frame for as long.
    StreamAccess::queueAfter(stream, std::clamp(due - now, 0.0, refreshInterval(*d)),
                             [id = e.record.id, gen = generation] { deliverChangedPicture(id, gen); });
  }
}

void WindowServer::areaChanged(const Rect& area, PictureChange what) {
  if (capturing.load() == 0 || area.isEmpty()) return;
  for (const auto& d : displays)
    if (d.enabled && bounds(d).intersects(area)) pictureChanged(d.id, what);
}

void WindowServer::recountCaptures() {
  capturing.store(static_cast<std::size_t>(
      std::count_if(streams.begin(), streams.end(), [](const StreamEntry& e) { return e.captures(); })));
}

bool capturesRunning() { return WindowServer::shared().capturing.load() > 0; }

namespace {

// AppKit's screen coordinates (y up from the bottom of the main display) in
// the global ones (y down from its top); none without a main display.
std::optional<Rect> globalArea(const WindowServer& s, Rect frame) {
  const SimDisplay* main = s.find(s.mainID);
  if (!main) return std::nullopt;
  return makeRect(frame.minX(), s.bounds(*main).size.height - frame.maxY(), frame.size.width, frame.size.height);
}

}  // namespace

void screenAreaChanged(Rect frame) {
  if (!capturesRunning()) return;
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  if (auto area = globalArea(s, frame)) s.areaChanged(*area);
}

void pointerMoved(Point from, Point to) {
  if (!capturesRunning() || from == to) return;
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  // The cursor leaves the display it was on and shows on the one it is on now.
  for (Point p : {from, to})
    if (auto at = globalArea(s, makeRect(p.x, p.y, 0, 0)))
      for (const auto& d : s.displays)
        if (d.enabled && s.bounds(d).contains(at->origin)) s.pictureChanged(d.id, PictureChange::pointer);
}

}  // namespace graphics_detail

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
  if (StreamEntry* e = s.stream(id_)) {
    e->record.released = true;
    s.recountCaptures();
  }
}

GraphicsStatus DisplayStream::start() {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  StreamEntry* e = generation_ == s.generation ? s.stream(id_) : nullptr;
  if (!e || e->record.state == State::stopped || (e->record.state == State::created && !s.find(e->record.display)))
    return GraphicsStatus::failure;
  const bool starting = e->record.state == State::created;
  e->record.state = State::running;
  s.recountCaptures();
  // A capture starts with a complete frame of what the display shows.
  if (starting) s.deliverFrame(*e, DisplayStreamFrameStatus::frameComplete);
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
  s.recountCaptures();
  return GraphicsStatus::success;
}

}  // namespace platform
