// The base of the status menu's custom item views: after every rebuild the
// menu calls layout on each with its width, so the view can fit it.
#pragma once

#include "platform/widgets/view.h"

namespace orvane {

class MenuView : public platform::View {
 public:
  using View::View;

  // Fits the view to the menu's width; nothing when `skipResize` is set. Does nothing here.
  virtual void layout(double width, bool skipResize) {}
};

}  // namespace orvane
