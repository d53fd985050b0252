/*
 * Runs animation groups by applying their changes at once and scheduling each completion on the
 * main queue once the group's duration has passed. A stack of contexts lets current() answer the
 * group being set up, or one shared outside context when none is. Groups are recorded under a
 * mutex for the simulation, and a reset hook clears them.
 */
#include "platform/widgets/animation_context.h"

#include <mutex>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"

namespace platform {
namespace {

struct Animations {
  std::mutex mutex;
  std::vector<sim::AnimationGroupRecord> groups;
  std::vector<AnimationContext*> stack;  // main thread only
  AnimationContext outside;
  Animations() {
    core_detail::registerResetHook("widgets.animations", [this] {
      std::lock_guard lock(mutex);
      groups.clear();
      outside = AnimationContext();
    });
  }
};

Animations& animations() {
  static Animations a;
  return a;
}

}  // namespace

AnimationContext& AnimationContext::current() {
  auto& a = animations();
  return a.stack.empty() ? a.outside : *a.stack.back();
}

void AnimationContext::runAnimationGroup(const std::function<void(AnimationContext&)>& changes,
                                         std::function<void()> completion) {
  auto& a = animations();
  AnimationContext context;
  // Pushed only while `changes` runs, so current() inside it answers this context and a nested
  // group stacks on top.
  a.stack.push_back(&context);
  if (changes) changes(context);
  a.stack.pop_back();
  const double start = secondsSinceReferenceDate();
  std::size_t index;
  {
    std::lock_guard lock(a.mutex);
    index = a.groups.size();
    a.groups.push_back({context.duration, start, start + context.duration, false});
  }
  mainQueue().asyncAfter(context.duration, [index, completion = std::move(completion)] {
    {
      auto& an = animations();
      std::lock_guard lock(an.mutex);
      // The bounds check stops a completion that falls due after a reset emptied the records from
      // indexing past the end.
      if (index < an.groups.size()) an.groups[index].completed = true;
    }
    if (completion) completion();
  });
}

namespace sim {
std::vector<AnimationGroupRecord> animationGroups() {
  std::lock_guard lock(animations().mutex);
  return animations().groups;
}
}  // namespace sim

}  // namespace platform
