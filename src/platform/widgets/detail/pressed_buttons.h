// Internal: the mouse buttons the simulated person holds, set while the kit
// performs a drag (NSEvent.pressedMouseButtons reads it).
#pragma once

#include <cstdint>

namespace platform::detail {

void setPressedMouseButtons(std::uint64_t mask);

// Holds the left button down until released or destroyed.
class MouseButtonScope {
 public:
  MouseButtonScope() { setPressedMouseButtons(1); }
  ~MouseButtonScope() { release(); }
  MouseButtonScope(const MouseButtonScope&) = delete;
  MouseButtonScope& operator=(const MouseButtonScope&) = delete;
  void release() {
    if (held_) setPressedMouseButtons(0);
    held_ = false;
  }

 private:
  bool held_ = true;
};

}  // namespace platform::detail
