#include "platform/input/event_tap.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/core/detail/run_loop.h"
#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"
#include "platform/input/detail/event_system.h"
#include "platform/sim/input.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/system/accessibility.h"

namespace platform {

struct EventTap::State {
  std::uint64_t id = 0;
  EventTapLocation location = EventTapLocation::session;
  EventTapPlacement placement = EventTapPlacement::headInsert;
  EventTapOptions options = EventTapOptions::defaultTap;
  EventMask mask = 0;
  EventTapCallback callback;
  std::uint64_t order = 0;  // head inserts see events before older taps
  mutable std::mutex mutex;
  bool enabled = true;
  bool valid = true;
  bool released = false;  // its owner let the tap go: inspection shows its last record
  std::uint64_t machine = 0;  // the simulated Mac it was made on (Taps::machine then)
  std::shared_ptr<RunLoopSource> source;
  int timeouts = 0;
  int eventsSeen = 0;
};

namespace {

// How long the system waits for a tap's answer before it disables the tap.
constexpr double kTapTimeout = 1.0;

// How many taps let go inspection still shows, the last let go kept: a tap
// made anew at every reconfiguration pass costs no memory once it is gone.
constexpr std::size_t kKeptReleasedTaps = 64;

struct Taps {
  std::mutex mutex;
  std::vector<std::weak_ptr<EventTap::State>> all;  // creation order
  std::deque<sim::EventTapRecord> released;         // the last taps let go, for inspection
  std::uint64_t nextId = 1;
  bool creationFails = false;
  // Counts the simulated Macs: a tap of an earlier one that its owner lets go
  // only now (the app of a test that ended, let go as the next one starts)
  // leaves no record on this one, whose ids start again at 1.
  std::uint64_t machine = 0;
  Taps() {
    core_detail::registerResetHook("input.event_taps", [this] {
      std::lock_guard lock(mutex);
      all.clear();
      released.clear();
      nextId = 1;
      creationFails = false;
      ++machine;
    });
  }
};

// Never destroyed: a tap its owner lets go while the process exits is still noted.
Taps& taps() {
  static Taps* t = new Taps;
  return *t;
}

// What inspection shows of a tap.
sim::EventTapRecord recordOf(const EventTap::State& t) {
  sim::EventTapRecord r;
  std::shared_ptr<RunLoopSource> source;
  {
    std::lock_guard lock(t.mutex);
    r.id = t.id;
    r.location = t.location;
    r.placement = t.placement;
    r.options = t.options;
    r.mask = t.mask;
    r.enabled = t.valid && t.enabled;
    r.valid = t.valid;
    r.timeouts = t.timeouts;
    r.eventsSeen = t.eventsSeen;
    source = t.source;
  }
  if (source) r.runLoop = core_detail::runningLoopLabel(*source);
  return r;
}

// The events a tap may see only when the person has trusted the process for
// accessibility: the keyboard's, and the system-defined ones the media keys
// arrive as.
constexpr EventMask kTrustedEvents = eventMaskBit(EventType::keyDown) | eventMaskBit(EventType::keyUp) |
                                     eventMaskBit(EventType::flagsChanged) | eventMaskBit(EventType::systemDefined);

// Sends a notice about itself to the tap's callback through its run loop.
void sendNotice(const std::shared_ptr<EventTap::State>& tap, EventType notice) {
  std::shared_ptr<RunLoopSource> source;
  {
    std::lock_guard lock(tap->mutex);
    source = tap->source;
  }
  if (!source) return;
  std::weak_ptr<EventTap::State> weak = tap;
  core_detail::performOnSource(*source, [weak, notice] {
    auto t = weak.lock();
    if (!t) return;
    EventTapCallback callback;
    {
      std::lock_guard lock(t->mutex);
      callback = t->callback;
    }
    if (!callback) return;
    Event empty;
    empty.type = notice;
    (void)callback(notice, empty);
  });
}

}  // namespace

std::shared_ptr<EventTap> EventTap::create(EventTapLocation location, EventTapPlacement placement,
                                           EventTapOptions options, EventMask mask, EventTapCallback callback) {
  // As on a Mac, a process the person has not trusted gets no tap on keys.
  if ((mask & kTrustedEvents) != 0 && !isProcessTrustedForAccessibility()) return nullptr;
  std::lock_guard lock(taps().mutex);
  if (taps().creationFails || !callback) return nullptr;
  auto state = std::make_shared<State>();
  state->id = taps().nextId++;
  state->machine = taps().machine;
  state->order = state->id;
  state->location = location;
  state->placement = placement;
  state->options = options;
  state->mask = mask;
  state->callback = std::move(callback);
  std::erase_if(taps().all, [](auto& w) { return w.expired(); });
  taps().all.push_back(state);
  return std::make_shared<EventTap>(state);
}

// Releasing the tap's port ends the tap; inspection keeps its last record
// for a while, and nothing else of it.
EventTap::~EventTap() {
  invalidate();
  {
    std::lock_guard lock(state_->mutex);
    state_->callback = nullptr;
    state_->source.reset();
    state_->released = true;
  }
  auto record = recordOf(*state_);
  std::lock_guard lock(taps().mutex);
  if (state_->machine != taps().machine) return;
  taps().released.push_back(std::move(record));
  if (taps().released.size() > kKeptReleasedTaps) taps().released.pop_front();
}

void EventTap::enable(bool enabled) {
  std::lock_guard lock(state_->mutex);
  if (state_->valid) state_->enabled = enabled;
}

bool EventTap::isEnabled() const {
  std::lock_guard lock(state_->mutex);
  return state_->valid && state_->enabled;
}

std::shared_ptr<RunLoopSource> EventTap::createRunLoopSource() {
  std::lock_guard lock(state_->mutex);
  if (!state_->valid) return nullptr;
  if (!state_->source || !state_->source->isValid()) state_->source = std::make_shared<RunLoopSource>();
  return state_->source;
}

void EventTap::invalidate() {
  std::shared_ptr<RunLoopSource> source;
  {
    std::lock_guard lock(state_->mutex);
    state_->valid = false;
    state_->enabled = false;
    source = state_->source;
  }
  if (source) source->invalidate();
}

bool EventTap::isValid() const {
  std::lock_guard lock(state_->mutex);
  return state_->valid;
}

namespace input_detail {

std::vector<std::shared_ptr<EventTap::State>> tapsFor(EventType type) {
  std::vector<std::shared_ptr<EventTap::State>> out;
  {
    std::lock_guard lock(taps().mutex);
    std::erase_if(taps().all, [](auto& w) { return w.expired(); });
    for (auto& w : taps().all)
      if (auto t = w.lock()) out.push_back(t);
  }
  std::erase_if(out, [type](auto& t) {
    std::lock_guard lock(t->mutex);
    return !t->valid || !t->enabled || (t->mask & eventMaskBit(type)) == 0;
  });
  // HID taps before session taps before annotated-session taps; at one
  // location the head inserts, newest first, then the tail appends, oldest first.
  auto rank = [](const EventTap::State& t) {
    const bool head = t.placement == EventTapPlacement::headInsert;
    return std::make_tuple(static_cast<int>(t.location), head ? 0 : 1,
                           head ? -static_cast<std::int64_t>(t.order) : static_cast<std::int64_t>(t.order));
  };
  std::stable_sort(out.begin(), out.end(), [&](auto& a, auto& b) { return rank(*a) < rank(*b); });
  return out;
}

std::uint64_t tapId(const EventTap::State& tap) { return tap.id; }

TapAnswer callTap(const std::shared_ptr<EventTap::State>& tap, const Event& event) {
  std::shared_ptr<RunLoopSource> source;
  {
    std::lock_guard lock(tap->mutex);
    source = tap->source;
  }
  if (!source) return {false, event};
  struct Answer {
    std::mutex mutex;
    std::optional<Event> event;
    Semaphore done{0};
  };
  auto answer = std::make_shared<Answer>();
  answer->event = event;
  std::weak_ptr<EventTap::State> weak = tap;
  const bool posted = core_detail::performOnSource(*source, [weak, answer, event] {
    EventTapCallback callback;
    if (auto t = weak.lock()) {
      std::lock_guard lock(t->mutex);
      ++t->eventsSeen;
      callback = t->callback;
    }
    if (callback) {
      auto result = callback(event.type, event);
      std::lock_guard lock(answer->mutex);
      answer->event = std::move(result);
    }
    answer->done.signal();
  });
  if (!posted) return {false, event};
  if (!answer->done.wait(kTapTimeout)) {
    // The system gives up on a slow tap: the event goes on and the tap is off
    // until its owner enables it again.
    {
      std::lock_guard lock(tap->mutex);
      tap->enabled = false;
      ++tap->timeouts;
    }
    logInfo("Event tap " + std::to_string(tap->id) + " disabled by timeout");
    sendNotice(tap, EventType::tapDisabledByTimeout);
    return {true, event};
  }
  std::lock_guard lock(answer->mutex);
  return {true, answer->event};
}

}  // namespace input_detail

namespace sim {

std::vector<EventTapRecord> eventTaps() {
  std::vector<std::shared_ptr<EventTap::State>> held;
  std::vector<EventTapRecord> out;
  {
    std::lock_guard lock(taps().mutex);
    out.assign(taps().released.begin(), taps().released.end());
    for (auto& w : taps().all)
      if (auto t = w.lock()) held.push_back(std::move(t));
  }
  for (auto& t : held) {
    bool released = false;
    {
      std::lock_guard lock(t->mutex);
      released = t->released;
    }
    if (!released) out.push_back(recordOf(*t));
  }
  std::sort(out.begin(), out.end(), [](const EventTapRecord& a, const EventTapRecord& b) { return a.id < b.id; });
  return out;
}

void setEventTapCreationFails(bool fails) {
  std::lock_guard lock(taps().mutex);
  taps().creationFails = fails;
}

bool disableEventTapByTimeout(std::uint64_t tapId) {
  std::shared_ptr<EventTap::State> tap;
  {
    std::lock_guard lock(taps().mutex);
    for (auto& w : taps().all)
      if (auto t = w.lock(); t && t->id == tapId) tap = t;
  }
  if (!tap) return false;
  {
    std::lock_guard lock(tap->mutex);
    if (!tap->valid) return false;
    tap->enabled = false;
    ++tap->timeouts;
  }
  sendNotice(tap, EventType::tapDisabledByTimeout);
  return true;
}

}  // namespace sim
}  // namespace platform
