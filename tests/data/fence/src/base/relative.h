// Deliberately wrong: a subsystem header spelled from beside the file. The
// header beside it, spelled without a folder, is base/'s own.
#include "../display/indirect.h"
#include "upward.h"
