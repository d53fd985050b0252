// core/ includes its own header through a link that stands in the widget kit:
// the header is core's, nothing wrong.
#include "platform/widgets/planted_ticks.h"
namespace platform {
int fixtureTicksPerSecond() { return 60; }
}  // namespace platform
