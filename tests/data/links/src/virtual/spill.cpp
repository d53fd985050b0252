// Deliberately wrong: a member of display/'s Widget defined in virtual/; and
// virtual/ uses menu/, a floor above it.
#include "display/widget.h"

namespace orvane {

void openFixtureMenu();

void Widget::spill() { openFixtureMenu(); }

void streamFixture() {}

}  // namespace orvane
