#pragma once
// system's inspection side, which reads core's below it.
#include "platform/sim/paths.h"
