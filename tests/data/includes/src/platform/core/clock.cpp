// core/ includes its own room: nothing wrong.
#include "platform/core/clock.h"
namespace platform {
int fixtureTicks() { return 1; }
}  // namespace platform
