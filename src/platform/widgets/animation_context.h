// AppKit animation-context stand-in (NSAnimationContext): an animation group
// applies its changes at once (the final values) and runs its completion on
// the main queue when its duration has passed (on the virtual clock in tests).
// Every group is recorded (sim/widgets.h).
#pragma once

#include <functional>
#include <string>

namespace platform {

class AnimationContext {
 public:
  static constexpr double kDefaultDuration = 0.25;

  double duration = kDefaultDuration;
  std::string timingFunction = "default";
  bool allowsImplicitAnimation = false;

  // runAnimationGroup:completionHandler: `changes` sets up the context and
  // makes the changes; `completion` runs `duration` seconds later.
  static void runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                std::function<void()> completion = {});
  // The context of the group being set up (a default one outside any group).
  static AnimationContext& current();
};

}  // namespace platform
