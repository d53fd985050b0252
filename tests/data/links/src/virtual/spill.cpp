// Deliberately wrong: a member of display/'s Widget defined in virtual/; and
// virtual/ and menu/ use each other.
#include "display/widget.h"

namespace orvane {

void openFixtureMenu();

void Widget::spill() { openFixtureMenu(); }

void streamFixture() {}

}  // namespace orvane
