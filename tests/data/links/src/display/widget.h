// A class of display/ whose member spill() is defined in virtual/.
#pragma once

namespace orvane {

class Widget {
 public:
  void draw();
  void spill();
};

void showFixtureDisplay();

}  // namespace orvane
