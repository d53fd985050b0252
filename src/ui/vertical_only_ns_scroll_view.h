// A scroll view that scrolls only vertically and passes sideways scrolling on
// to its next responder, so an enclosing view can scroll sideways.
#pragma once

#include "platform/widgets/scroll_view.h"

namespace orvane {

class VerticalOnlyNSScrollView : public platform::ScrollView {
 public:
  using ScrollView::ScrollView;

  // Scrolls as a scroll view does; a wheel event with a horizontal delta also goes to the next responder.
  void scrollWheel(const platform::WidgetEvent& event) override;
};

}  // namespace orvane
