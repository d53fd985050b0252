// Deliberately wrong: the console calls core's internals, which only the
// platform's rooms and the tests use.
namespace platform::core_detail {
int registerFixtureHook();
}  // namespace platform::core_detail

namespace orvane {
int fixtureConsoleReset() { return platform::core_detail::registerFixtureHook(); }
}  // namespace orvane
