// The pointer and the keys held: the mouse location, the mouse buttons and the
// modifier flags the simulated person holds now.
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/core/detail/reset_hooks.h"
#include "platform/input/detail/pointer.h"
#include "platform/input/events.h"
#include "platform/sim/input.h"

namespace platform {
namespace {

struct Pointer {
  std::mutex mutex;
  std::uint64_t modifiers = 0;
  std::uint64_t buttons = 0;
  Point mouse;
  std::atomic<input_detail::PointerListener> listener{nullptr};
  Pointer() {
    core_detail::registerResetHook("input.pointer", [this] {
      std::lock_guard lock(mutex);
      modifiers = 0;
      buttons = 0;
      mouse = {};
    });
  }
};

Pointer& pointer() {
  static Pointer p;
  return p;
}

}  // namespace

std::uint64_t currentModifierFlags() {
  std::lock_guard lock(pointer().mutex);
  return pointer().modifiers & ModifierFlag::deviceIndependentMask;
}

Point mouseLocation() {
  std::lock_guard lock(pointer().mutex);
  return pointer().mouse;
}

std::uint64_t pressedMouseButtons() {
  std::lock_guard lock(pointer().mutex);
  return pointer().buttons;
}

namespace input_detail {

void placeMouseLocation(Point p) {
  std::lock_guard lock(pointer().mutex);
  pointer().mouse = p;
}

void moveMouse(Point p) {
  Point from;
  {
    std::lock_guard lock(pointer().mutex);
    from = std::exchange(pointer().mouse, p);
  }
  // Outside the pointer's lock: the window server takes its own, and places
  // the pointer (under that one) when it moves the pointer itself.
  if (auto listener = pointer().listener.load()) listener(from, p);
}

void setPressedMouseButtons(std::uint64_t mask) {
  std::lock_guard lock(pointer().mutex);
  pointer().buttons = mask;
}

void setPointerListener(PointerListener listener) { pointer().listener = listener; }

}  // namespace input_detail

namespace sim {

void setModifierFlags(std::uint64_t flags) {
  std::lock_guard lock(pointer().mutex);
  pointer().modifiers = flags;
}
void setMouseLocation(Point p) { input_detail::moveMouse(p); }
void setPressedMouseButtons(std::uint64_t buttons) { input_detail::setPressedMouseButtons(buttons); }

}  // namespace sim
}  // namespace platform
