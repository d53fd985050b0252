// The widget kit calls core/ below it, and core's internals, which core shares
// with every room: nothing wrong.
namespace platform {
int fixtureClockTicks();
namespace detail {
int registerFixtureHook();
}  // namespace detail
const char* fixtureWindowTitle() { return fixtureClockTicks() + detail::registerFixtureHook() > 0 ? "window" : ""; }
}  // namespace platform
