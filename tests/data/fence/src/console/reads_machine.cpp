// The console reads the machine description: the simulation's hands and eyes
// may.
#include "platform/core/machine_description.h"
