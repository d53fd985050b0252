#pragma once
// The machine description the simulation builds a Mac from.
#include "platform/core/json_section.h"
namespace platform::machine {
inline int fixtureDisplayCount() { return 4; }
}  // namespace platform::machine
