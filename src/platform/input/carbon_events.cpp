/*
 * Keeps the process-wide list of Carbon event handlers and dispatches Carbon events to them.
 * Handlers sit in one vector behind a mutex, in install order. Removal only marks a record as not
 * installed, so refs stay unique and the sim inspectors still list removed handlers.
 * dispatchCarbonEvent takes a copy of the matching handlers for each target, dispatcher first and
 * then application, newest first, and calls each outside the lock. A reset hook empties the list
 * and restarts refs at 1.
 */
#include "platform/input/carbon_events.h"

#include <algorithm>
#include <mutex>

#include "platform/input/detail/event_system.h"
#include "platform/sim/input.h"
#include "platform/core/detail/reset_hooks.h"

namespace platform {
namespace {

// The addresses of these two constants are the target refs handed out; installing reads only their
// kind.
const EventTarget kApplicationTarget{EventTargetKind::application};
const EventTarget kDispatcherTarget{EventTargetKind::dispatcher};

struct Handler {
  sim::CarbonHandlerRecord record;
  EventHandlerProcPtr proc = nullptr;
  void* userData = nullptr;
};

struct Handlers {
  std::mutex mutex;
  std::vector<Handler> all;  // install order
  // Refs start at 1 and only grow until a reset, so 0 is never handed out.
  EventHandlerRef next = 1;
  Handlers() {
    // Registered once, when handlers() first builds the object.
    core_detail::registerResetHook("input.carbon_events", [this] {
      std::lock_guard lock(mutex);
      all.clear();
      next = 1;
    });
  }
};

// Never destroyed: a handler's owner may be a global of the app that removes
// its handler while the process exits, after function statics are gone.
Handlers& handlers() {
  static Handlers* h = new Handlers;
  return *h;
}

// Handlers of the target for the event, the one installed last first.
std::vector<Handler> carbonHandlersFor(EventTargetKind target, const CarbonEvent& event) {
  std::vector<Handler> out;
  std::lock_guard lock(handlers().mutex);
  // Reverse iteration yields the newest handler first.
  for (auto it = handlers().all.rbegin(); it != handlers().all.rend(); ++it) {
    if (!it->record.installed || it->record.target != target) continue;
    // The class and kind must both match; a handler for raw key down does not see raw key repeat.
    const EventTypeSpec wanted{event.eventClass, event.eventKind};
    if (std::find(it->record.types.begin(), it->record.types.end(), wanted) != it->record.types.end()) out.push_back(*it);
  }
  return out;
}

}  // namespace

EventTargetRef GetApplicationEventTarget() { return &kApplicationTarget; }
EventTargetRef GetEventDispatcherTarget() { return &kDispatcherTarget; }

std::optional<EventHandlerRef> InstallEventHandler(EventTargetRef target, EventHandlerProcPtr handler,
                                                   const std::vector<EventTypeSpec>& types, void* userData) {
  if (!target || !handler || types.empty()) return std::nullopt;
  std::lock_guard lock(handlers().mutex);
  Handler h;
  // Post-increment hands out the current value and advances the counter.
  h.record.ref = handlers().next++;
  h.record.target = target->kind;
  h.record.types = types;
  h.record.installed = true;
  h.proc = handler;
  h.userData = userData;
  handlers().all.push_back(h);
  return h.record.ref;
}

OSStatus RemoveEventHandler(EventHandlerRef ref) {
  std::lock_guard lock(handlers().mutex);
  for (auto& h : handlers().all)
    if (h.record.ref == ref && h.record.installed) {
      h.record.installed = false;
      return noErr;
    }
  return eventNotHandledErr;
}

std::optional<Event> eventWithEventRef(EventRef event) {
  if (!event) return std::nullopt;
  // Keyboard kinds pass only in the raw key range 1 to 4; any mouse kind passes.
  if (event->eventClass == kEventClassKeyboard &&
      (event->eventKind >= CarbonEventKind::rawKeyDown && event->eventKind <= CarbonEventKind::rawKeyModifiersChanged))
    return event->event;
  if (event->eventClass == kEventClassMouse) return event->event;
  return std::nullopt;
}

namespace input_detail {

bool dispatchCarbonEvent(const CarbonEvent& event) {
  for (auto target : {EventTargetKind::dispatcher, EventTargetKind::application}) {
    // Handlers are called on a copy without the lock held, so a handler may install or remove
    // handlers without blocking on the mutex.
    for (auto& h : carbonHandlersFor(target, event)) {
      {
        // A handler removed by an earlier one in this dispatch is not called.
        std::lock_guard lock(handlers().mutex);
        auto it = std::find_if(handlers().all.begin(), handlers().all.end(),
                               [&](const Handler& x) { return x.record.ref == h.record.ref; });
        if (it == handlers().all.end() || !it->record.installed) continue;
      }
      // Any status other than noErr passes the event to the next handler; the call ref is always
      // null.
      if (h.proc(nullptr, &event, h.userData) == noErr) return true;
    }
  }
  return false;
}

}  // namespace input_detail

namespace sim {

std::vector<CarbonHandlerRecord> carbonHandlers() {
  std::lock_guard lock(handlers().mutex);
  std::vector<CarbonHandlerRecord> out;
  // Removed handlers are listed too, with installed set to false.
  for (auto& h : handlers().all) out.push_back(h.record);
  return out;
}

int installedCarbonHandlerCount() {
  std::lock_guard lock(handlers().mutex);
  return static_cast<int>(std::count_if(handlers().all.begin(), handlers().all.end(),
                                        [](const Handler& h) { return h.record.installed; }));
}

}  // namespace sim
}  // namespace platform
