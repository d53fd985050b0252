// Deliberately wrong: the system includes the simulation through a link beside
// it, which the compiler's record names by the link's path.
#include "planted_home.h"
namespace orvane {
const char* fixtureDrawnHome() { return platform::sim::fixtureHome(); }
}  // namespace orvane
