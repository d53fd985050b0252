// core/ includes its own clock through a link that stands in the widget kit:
// the header is core's, nothing wrong.
#include "platform/widgets/planted_clock.h"
