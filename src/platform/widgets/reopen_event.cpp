#include "platform/widgets/reopen_event.h"

#include <algorithm>
#include <mutex>

#include "platform/core/dispatch.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"

namespace platform {
namespace {

struct ReopenState {
  std::mutex mutex;
  ReopenHandler handler;
  int delivered = 0;
  ReopenState() {
    core_detail::registerResetHook("widgets.reopen", [this] {
      std::lock_guard lock(mutex);
      handler = nullptr;
      delivered = 0;
    });
  }
};

ReopenState& reopenState() {
  static ReopenState s;
  return s;
}

}  // namespace

void setReopenHandler(ReopenHandler handler) {
  std::lock_guard lock(reopenState().mutex);
  reopenState().handler = std::move(handler);
}

namespace sim {

bool reopenApplication() {
  ReopenHandler handler;
  {
    std::lock_guard lock(reopenState().mutex);
    handler = reopenState().handler;
    if (handler) ++reopenState().delivered;
  }
  if (!handler) return false;
  auto deliver = [handler] {
    const auto open = openWindows();
    const bool hasVisibleWindows =
        std::any_of(open.begin(), open.end(), [](const auto& window) { return window->isVisible(); });
    (void)handler(hasVisibleWindows);
  };
  // Events arrive through the main run loop; from the main thread the event is
  // handled at once, as an idle run loop would.
  if (isMainThread())
    deliver();
  else
    mainQueue().async(deliver);
  return true;
}

int reopenEventsDelivered() {
  std::lock_guard lock(reopenState().mutex);
  return reopenState().delivered;
}

}  // namespace sim
}  // namespace platform
