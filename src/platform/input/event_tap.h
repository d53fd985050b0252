// Event-tap stand-in (CGEventTap): a callback that sees events before the
// system and the applications do, and may pass (possibly changed) or swallow
// each one. The callback runs on the thread of the run loop its source was
// added to; a tap whose callback is too slow is disabled by the system, which
// tells the callback with a tapDisabledByTimeout notice.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/core/run_loop.h"
#include "platform/input/events.h"

namespace platform {

enum class EventTapLocation { hid, session, annotatedSession };
enum class EventTapPlacement { headInsert, tailAppend };
enum class EventTapOptions { defaultTap, listenOnly };

using EventMask = std::uint64_t;
inline constexpr EventMask eventMaskBit(EventType type) { return 1ull << static_cast<std::uint32_t>(type); }

// Answers the event to pass on, or nothing to swallow it. For the two notices
// (tapDisabledByTimeout, tapDisabledByUserInput) the event is empty and the
// answer is ignored.
using EventTapCallback = std::function<std::optional<Event>(EventType type, const Event& event)>;

class EventTap {
 public:
  // Creates an enabled tap (CGEventTapCreate); nothing when the system refuses,
  // as it does a tap on key or system-defined events for a process that is
  // not trusted for accessibility.
  static std::shared_ptr<EventTap> create(EventTapLocation location, EventTapPlacement placement,
                                          EventTapOptions options, EventMask mask, EventTapCallback callback);
  ~EventTap();
  EventTap(const EventTap&) = delete;
  EventTap& operator=(const EventTap&) = delete;

  void enable(bool enabled);
  bool isEnabled() const;
  // The run-loop source of the tap's port (one per tap); nothing once invalidated.
  std::shared_ptr<RunLoopSource> createRunLoopSource();
  // Invalidates the port: the tap sees nothing more and its source is invalidated.
  void invalidate();
  bool isValid() const;

  struct State;
  explicit EventTap(std::shared_ptr<State> state) : state_(std::move(state)) {}
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
