// Deliberately wrong: virtual/ compares through free operators of graphics/'s
// internals and of input/'s inspection side, declared by hand: only the
// objects show them, and an operator's name holds no digit after its namespace.
namespace platform::graphics_detail {
struct FixturePoint {
  int x;
};
bool operator==(const FixturePoint& point, int x);
}  // namespace platform::graphics_detail
namespace platform::sim {
struct FixtureChord {
  int keys;
};
bool operator==(const FixtureChord& chord, int keys);
}  // namespace platform::sim

namespace orvane {
bool fixtureAtSix(const platform::graphics_detail::FixturePoint& point) { return point == 6; }
bool fixtureOneKey(const platform::sim::FixtureChord& chord) { return chord == 1; }
}  // namespace orvane
