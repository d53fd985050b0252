// The widget kit calls core/ below it: nothing wrong.
namespace platform {
int fixtureClockTicks();
const char* fixtureWindowTitle() { return fixtureClockTicks() > 0 ? "window" : ""; }
}  // namespace platform
