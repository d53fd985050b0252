// Deliberately wrong: the console calls core's internals, which only the
// platform's rooms and the tests use.
namespace platform::detail {
int registerFixtureHook();
}  // namespace platform::detail

namespace orvane {
int fixtureConsoleReset() { return platform::detail::registerFixtureHook(); }
}  // namespace orvane
