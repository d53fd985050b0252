// Deliberately wrong: the window server includes an internal header of the
// user-defaults store, which cmake/floors.cmake shares with no other room.
// Core's internals, shared with every room, and the input room's, shared with
// the window server, pass.
#include "platform/core/detail/executor.h"
#include "platform/defaults/detail/save_leaving_out.h"
#include "platform/input/detail/pointer.h"
