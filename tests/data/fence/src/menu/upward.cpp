// Deliberately wrong: a subsystem may not include the application above it.
#include "app/display_registry.h"
#include "base/app_state.h"
#include "display/display_lookup.h"
