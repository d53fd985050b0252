// menu/ uses virtual/ and display/, both below it (fine).
#include "display/widget.h"

namespace orvane {

void streamFixture();

void openFixtureMenu() {
  streamFixture();
  showFixtureDisplay();
}

namespace GUI {
void fixtureMenuItem() {}
}  // namespace GUI

}  // namespace orvane
