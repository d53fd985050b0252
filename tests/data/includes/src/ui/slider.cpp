// A slider includes its controller, which brings the display along: each
// include keeps to a pair, so nothing is wrong.
#include "controls/controller.h"
namespace orvane {
int fixtureSliderDisplay() { return fixtureDisplayId(); }
}  // namespace orvane
