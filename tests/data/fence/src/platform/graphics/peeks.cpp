// Deliberately wrong: a facility includes another facility's inspection side
// and sim's own pictures. Its own inspection side and a room below pass.
#include "platform/input/events.h"
#include "platform/sim/graphics.h"
#include "platform/sim/pictures.h"
#include "platform/sim/widgets.h"
