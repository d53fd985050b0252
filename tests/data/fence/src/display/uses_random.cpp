// Deliberately wrong: the system includes the simulation through a link beside
// it, which names a header of sim/.
#include "planted_random.h"
