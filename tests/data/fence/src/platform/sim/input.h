// Deliberately wrong: input's inspection side stands where input stands, below
// the window server.
#pragma once
#include "platform/graphics/geometry.h"
#include "platform/sim/files.h"
