// Includes base's own header, which is the one that reaches up.
#include "base/state.h"
namespace orvane {
int fixtureState() { return 0; }
}  // namespace orvane
