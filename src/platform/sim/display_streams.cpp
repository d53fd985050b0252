/*
 * Reads and drives the window server's stream table for tests. Each function takes the shared
 * server's mutex, then copies records out, counts them, or hands frames to the server's delivery
 * routine. Records are returned as copies, so callers keep nothing the lock guards.
 */
#include "platform/sim/display_streams.h"

#include "platform/graphics/detail/window_server.h"

namespace platform::sim {

using graphics_detail::StreamEntry;
using graphics_detail::WindowServer;
using State = DisplayStreamRecord::State;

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
  // stream() gives null for an ID not in the table, which yields no record rather than a failure.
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
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown";
}

std::string pixelFormatName(std::uint32_t format) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((format >> shift) & 0xFF);
    // Each byte, highest first, must be printable ASCII, or the whole value is printed in decimal;
    // e.g. 0x42475241 gives "BGRA".
    if (c < 0x20 || c > 0x7E) return std::to_string(format);
    text += c;
  }
  return text;
}

bool deliverStreamFrame(std::uint64_t stream, DisplayStreamFrameStatus status, std::optional<Size> surfaceSize) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  StreamEntry* e = s.stream(stream);
  // An unknown ID short-circuits to false; for a known stream, deliverFrame decides whether it
  // takes the frame.
  return e && s.deliverFrame(*e, status, surfaceSize);
}

int deliverDisplayFrame(DisplayID display, DisplayStreamFrameStatus status) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  int reached = 0;
  for (auto& e : s.streams)
    if (e.record.display == display && s.deliverFrame(e, status)) ++reached;
  return reached;
}

void setDisplayStreamsRefused(bool refused) {
  auto& s = WindowServer::shared();
  std::lock_guard lock(s.mutex);
  s.refuseStreams = refused;
}

}  // namespace platform::sim
