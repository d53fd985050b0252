// Deliberately wrong: the system includes the simulation through a name with
// a doubled slash.
#include "platform//sim/random.h"
namespace orvane {
int fixturePeek() { return platform::sim::fixtureSeed(); }
}  // namespace orvane
