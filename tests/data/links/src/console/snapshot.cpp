// The console writes the pictures a person asks for: nothing wrong.
#include <fstream>

namespace orvane {
void fixtureSnapshot() { std::ofstream("snapshot.png") << 1; }
}  // namespace orvane
