// Deliberately wrong: a folder of src/ that is none of the floors.
#include "base/log.h"
