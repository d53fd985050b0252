// The machine boot, a room of the simulation above input, reads input's
// inspection side: nothing wrong.
namespace platform::sim {
int fixtureKeyNames();
}  // namespace platform::sim

namespace platform {
int fixtureBootKeys() { return sim::fixtureKeyNames(); }
}  // namespace platform
