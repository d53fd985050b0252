// Deliberately wrong: core/ includes the widget kit above it through a name
// continued on the next line.
#include "platform/widgets/\
window.h"
namespace platform {
int fixtureContinued() { return fixtureWindowWidth(); }
}  // namespace platform
