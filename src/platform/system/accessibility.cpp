/*
 * Keeps one process-wide trust flag and the time of each system prompt in a Trust made on first
 * use, every access taken under its mutex. The public query records a prompt time only when the
 * process is untrusted and a prompt is asked for. The sim functions set the flag and read the
 * prompt log. A reset hook puts the flag back to untrusted and empties the log.
 */
#include "platform/system/accessibility.h"

#include <mutex>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct Trust {
  std::mutex mutex;
  bool trusted = false;
  std::vector<double> prompts;  // when each system prompt was shown
  Trust() {
    core_detail::registerResetHook("system.accessibility", [this] {
      std::lock_guard lock(mutex);
      trusted = false;
      prompts.clear();
    });
  }
};

Trust& trust() {
  static Trust t;
  return t;
}

}  // namespace

bool isProcessTrustedForAccessibility(bool prompt) {
  std::lock_guard lock(trust().mutex);
  // A trusted process never adds a prompt, whatever `prompt` says.
  if (!trust().trusted && prompt) trust().prompts.push_back(secondsSinceReferenceDate());
  return trust().trusted;
}

namespace sim {

void setAccessibilityTrusted(bool trusted) {
  std::lock_guard lock(trust().mutex);
  trust().trusted = trusted;
}

int accessibilityPromptCount() {
  std::lock_guard lock(trust().mutex);
  return static_cast<int>(trust().prompts.size());
}

std::vector<double> accessibilityPrompts() {
  std::lock_guard lock(trust().mutex);
  return trust().prompts;
}

}  // namespace sim
}  // namespace platform
