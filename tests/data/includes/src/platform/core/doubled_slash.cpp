// Deliberately wrong: core/ includes the widget kit above it through a name
// with a doubled slash, which the compiler reads as platform/widgets/window.h.
#include "platform//widgets/window.h"
namespace platform {
int fixtureDoubledSlash() { return fixtureWindowWidth(); }
}  // namespace platform
