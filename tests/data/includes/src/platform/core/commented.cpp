// Deliberately wrong: core/ includes the widget kit above it with a comment
// between the directive and the name.
#include /* the window's width */ "platform/widgets/window.h"
namespace platform {
int fixtureCommented() { return fixtureWindowWidth(); }
}  // namespace platform
