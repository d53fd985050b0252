// The system includes a public header of the platform, in an odd spelling
// but a public header all the same: nothing wrong.
#include "platform//core/clock.h"
#include "display/display.h"
namespace orvane {
int fixtureDisplayId() { return platform::fixtureTicks(); }
}  // namespace orvane
