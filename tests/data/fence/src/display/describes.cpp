// Deliberately wrong: the system includes the machine description, a public
// header of the platform that is the simulation's all the same.
#include "platform/core/machine_description.h"
