// The system facility (a room, not the app's system) includes a public header
// of core that brings in core's internals, shared with every room: nothing
// wrong.
#include "platform/core/leaky_public.h"
