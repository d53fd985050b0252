// Deliberately wrong: the system includes the simulation through a link that
// stands outside src/ and leads back into it.
#include "../../planted_out/random.h"
