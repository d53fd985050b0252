// Deliberately wrong: virtual/ reaches graphics/'s internals through a
// variable of theirs and a static local of one of their inline functions,
// each set up once at run time: an optimised object keeps of them only the
// variables and the guard variables that set each up once.
#include <cstdlib>

namespace platform::graphics_detail {
struct FixtureCache {
  int size = std::rand();
};
inline FixtureCache fixtureCache;
inline FixtureCache& fixtureSharedCache() {
  static FixtureCache cache;
  return cache;
}
}  // namespace platform::graphics_detail

namespace orvane {
int fixtureCacheSizes() {
  return platform::graphics_detail::fixtureCache.size + platform::graphics_detail::fixtureSharedCache().size;
}
}  // namespace orvane
