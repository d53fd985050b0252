// Deliberately wrong: an object below the application calls it.
#include "display/widget.h"

namespace orvane {

void launchFixtureApp();
void tuneFixtureController();

void Widget::draw() { tuneFixtureController(); }

void showFixtureDisplay() { launchFixtureApp(); }

}  // namespace orvane
