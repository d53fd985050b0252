// A controller and its display use each other: the pair the house allows.
#include "display/widget.h"

namespace orvane {

void tuneFixtureController() { showFixtureDisplay(); }

}  // namespace orvane
