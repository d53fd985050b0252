// Deliberately wrong: the system calls core's internals through a declaration
// of its own, which no include shows.
namespace platform::detail {
int registerFixtureHook();
}  // namespace platform::detail

namespace orvane {
int fixtureDisplayReset() { return platform::detail::registerFixtureHook(); }
}  // namespace orvane
