// Geometry of windows and views: the same points, sizes and rectangles as the
// window server's.
#pragma once

#include "platform/graphics/geometry.h"
