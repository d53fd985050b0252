#include "platform/system/system_info.h"

#include <mutex>
#include <tuple>
#include <utility>

#include "platform/graphics/detail/screen_changes.h"
#include "platform/input/events.h"
#include "platform/sim/system.h"
#include "platform/system/detail/mouse_location.h"
#include "platform/widgets/detail/pressed_buttons.h"

namespace platform {
namespace {

struct Facts {
  std::mutex mutex;
  OperatingSystemVersion os;
  std::optional<std::string> model = std::string("MacBookPro16,1");
  std::optional<BootTime> boot = sim::kFirstBootTime;
  std::uint32_t csrConfig = 0;  // protection fully on: nothing allowed
  std::uint64_t modifiers = 0;
  Point mouse;
};

Facts& facts() {
  static Facts f;
  return f;
}

}  // namespace

OperatingSystemVersion operatingSystemVersion() {
  std::lock_guard lock(facts().mutex);
  return facts().os;
}

bool isOperatingSystemAtLeast(int major, int minor, int patch) {
  auto v = operatingSystemVersion();
  return std::tie(v.majorVersion, v.minorVersion, v.patchVersion) >= std::tie(major, minor, patch);
}

std::optional<std::string> platformExpertModel() {
  std::lock_guard lock(facts().mutex);
  return facts().model;
}

std::optional<BootTime> kernelBootTime() {
  std::lock_guard lock(facts().mutex);
  return facts().boot;
}

int csrCheck(std::uint32_t mask) {
  constexpr int kNotPermitted = 1;  // EPERM
  std::lock_guard lock(facts().mutex);
  return (facts().csrConfig & mask) == mask ? 0 : kNotPermitted;
}

std::uint64_t currentModifierFlags() {
  std::lock_guard lock(facts().mutex);
  return facts().modifiers & ModifierFlag::deviceIndependentMask;
}

Point mouseLocation() {
  std::lock_guard lock(facts().mutex);
  return facts().mouse;
}

namespace sim {

void setOperatingSystemVersion(int major, int minor, int patch) {
  std::lock_guard lock(facts().mutex);
  facts().os = {major, minor, patch};
}
void setMachineModel(std::optional<std::string> model) {
  std::lock_guard lock(facts().mutex);
  facts().model = std::move(model);
}
void setBootTime(std::optional<BootTime> boot) {
  std::lock_guard lock(facts().mutex);
  facts().boot = boot;
}
void setCSRConfig(std::uint32_t allowedFlags) {
  std::lock_guard lock(facts().mutex);
  facts().csrConfig = allowedFlags;
}
void setModifierFlags(std::uint64_t flags) {
  std::lock_guard lock(facts().mutex);
  facts().modifiers = flags;
}
void setMouseLocation(Point p) {
  Point from;
  {
    std::lock_guard lock(facts().mutex);
    from = std::exchange(facts().mouse, p);
  }
  // Outside the facts' lock: the window server takes its own, and sets the
  // location (under that one) when it moves the pointer itself.
  graphics_detail::pointerMoved(from, p);
}
// The buttons held live with the widget kit, which a simulated drag also holds.
void setPressedMouseButtons(std::uint64_t buttons) { detail::setPressedMouseButtons(buttons); }
void resetSystemFacts() {
  std::lock_guard lock(facts().mutex);
  Facts& f = facts();
  f.os = {};
  f.model = std::string("MacBookPro16,1");
  f.boot = sim::kFirstBootTime;
  f.csrConfig = 0;
  f.modifiers = 0;
  f.mouse = {};
}

}  // namespace sim

namespace detail {

void placeMouseLocation(Point p) {
  std::lock_guard lock(facts().mutex);
  facts().mouse = p;
}

}  // namespace detail
}  // namespace platform
