// A system file that reaches into the simulation.
#include "platform/sim/graphics.h"
#include "platform/core/clock.h"
