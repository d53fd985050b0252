// A facility includes its own inspection side, which brings core's along:
// nothing wrong.
#include "platform/sim/system.h"
namespace platform {
const char* fixtureInfo() { return sim::fixtureHome(); }
}  // namespace platform
