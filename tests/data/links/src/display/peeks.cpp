// Deliberately wrong: the system calls the simulation's inspection side
// through a declaration of its own, which no include shows.
namespace platform::sim {
int fixtureKeyNames();
}  // namespace platform::sim

namespace orvane {
int fixturePeekKeys() { return platform::sim::fixtureKeyNames(); }
}  // namespace orvane
