// Deliberately wrong: a slider uses the display. Sliders and controllers lean
// on each other, and controllers and displays do, but sliders and displays do not.
#include "display/widget.h"

namespace orvane {

void tuneFixtureController();

void slideFixture() {
  tuneFixtureController();
  showFixtureDisplay();
}

}  // namespace orvane
