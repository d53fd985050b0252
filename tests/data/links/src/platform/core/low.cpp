// Deliberately wrong: core/ calls the widget kit above it, and the app above
// the whole platform.
namespace platform {
const char* fixtureWindowTitle();
int fixtureClockTicks() { return 1; }
void fixtureLog() { fixtureWindowTitle(); }
}  // namespace platform

namespace orvane {
void showFixtureDisplay();
}  // namespace orvane

namespace platform {
void fixtureReachUp() { orvane::showFixtureDisplay(); }
}  // namespace platform
