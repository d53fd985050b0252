// The console's own call, and input's inspection side, which the console reads.
namespace platform::sim {
int fixtureKeyNames();
}  // namespace platform::sim

namespace orvane {
void runFixtureConsole() { platform::sim::fixtureKeyNames(); }
}  // namespace orvane
