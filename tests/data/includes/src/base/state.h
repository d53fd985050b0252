#pragma once
// Deliberately wrong: a header of base/ includes the app above it with a
// comment inside the directive.
#include /* the delegate */ "app/delegate.h"
