// The machine boot stands above the facilities: it includes their inspection
// sides and their internal headers.
#include "platform/graphics/detail/window_server.h"
#include "platform/sim/graphics.h"
#include "platform/sim/machine.h"
#include "platform/defaults/leaky_store.h"
