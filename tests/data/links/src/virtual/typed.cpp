// Deliberately wrong: virtual/ reaches graphics/'s internals only through
// their tables of virtual functions and type information, calling no function
// of graphics/: the type of an object asked for, the name of a type, and a
// class of them whose functions are all written inline, which the object
// compiles as its own.
#include <typeinfo>

namespace platform::graphics_detail {
class FixtureLayer {
 public:
  virtual ~FixtureLayer();
  virtual int depth() const;
};
struct FixtureTint {
  int red;
};
class FixtureFilter {
 public:
  virtual ~FixtureFilter() = default;
  virtual int strength() const { return 4; }
};
}  // namespace platform::graphics_detail

namespace orvane {
bool fixtureIsLayer(const platform::graphics_detail::FixtureLayer* layer) {
  return typeid(*layer) == typeid(platform::graphics_detail::FixtureLayer);
}
const char* fixtureTintName() { return typeid(platform::graphics_detail::FixtureTint).name(); }
platform::graphics_detail::FixtureFilter* fixtureFilter() { return new platform::graphics_detail::FixtureFilter; }
}  // namespace orvane
