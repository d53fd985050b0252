// Deliberately wrong: input/ includes the widget kit two rooms above it
// through a link to its folder, which the compiler's record names by the
// link's path.
#include "platform/input/planted_kit/window.h"
namespace platform {
int fixtureKitWidth() { return fixtureWindowWidth(); }
}  // namespace platform
