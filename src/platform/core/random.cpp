#include "platform/core/random.h"

#include <deque>
#include <mutex>
#include <random>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/random.h"

namespace platform {
namespace {

struct Generator {
  std::mutex mutex;
  std::mt19937 engine{std::random_device{}()};
  std::deque<std::uint32_t> script;

  Generator() {
    core_detail::registerResetHook("core.random", [this] {
      std::lock_guard lock(mutex);
      engine.seed(std::random_device{}());
      script.clear();
    });
  }

  // One raw word: the next scripted one, else the engine's own.
  std::uint32_t word() {
    if (!script.empty()) {
      const std::uint32_t w = script.front();
      script.pop_front();
      return w;
    }
    return static_cast<std::uint32_t>(engine());
  }
};

Generator& generator() {
  static Generator g;
  return g;
}

}  // namespace

std::uint32_t randomInRange(std::uint32_t low, std::uint32_t high) {
  if (high <= low) return low;
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  const std::uint64_t span = std::uint64_t{high} - low + 1;
  if (span == (std::uint64_t{1} << 32)) return g.word();
  // Words at or above the largest multiple of the span would favour the low
  // end of the range; they are drawn again.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % span;
  for (;;) {
    const std::uint64_t w = g.word();
    if (w < limit) return static_cast<std::uint32_t>(low + w % span);
  }
}

namespace sim {

void seedRandom(std::uint64_t seed) {
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  g.engine.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
}

void scriptRandomWords(std::vector<std::uint32_t> words) {
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  g.script.insert(g.script.end(), words.begin(), words.end());
}

std::size_t scriptedRandomWordsLeft() {
  auto& g = generator();
  std::lock_guard lock(g.mutex);
  return g.script.size();
}

}  // namespace sim
}  // namespace platform
