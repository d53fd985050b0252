// Deliberately wrong: the widget kit calls input's inspection side, which
// only input itself, the simulation's rooms, the console and the tests use.
namespace platform::sim {
int fixtureKeyNames();
}  // namespace platform::sim

namespace platform {
int fixtureWidgetKeys() { return sim::fixtureKeyNames(); }
}  // namespace platform
