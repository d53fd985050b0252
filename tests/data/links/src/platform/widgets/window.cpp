// The widget kit calls core/ below it, and core's internals, which core shares
// with every room: nothing wrong.
namespace platform {
int fixtureClockTicks();
namespace core_detail {
int registerFixtureHook();
}  // namespace core_detail
const char* fixtureWindowTitle() { return fixtureClockTicks() + core_detail::registerFixtureHook() > 0 ? "window" : ""; }
}  // namespace platform
