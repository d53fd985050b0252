// Deliberately wrong: an app/ header spelled from beside the file is still the
// application above the subsystem; a spelling into a folder below it is fine.
#include "../app/app_delegate.h"
#include "../display/clean.cpp"
