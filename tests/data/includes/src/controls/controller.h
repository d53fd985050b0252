#pragma once
// A controller leans on its display: one of the two pairs.
#include "display/display.h"
