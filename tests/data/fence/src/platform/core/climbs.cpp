// Deliberately wrong: core/ is the platform's lowest room and includes the
// widget kit above it. Its own room's header passes.
#include "platform/core/clock.h"
#include "platform/widgets/window.h"
