// Deliberately wrong: input/ includes the widget kit two rooms above it
// through a link to its folder.
#include "planted_kit/window.h"
