/*
 * Normal scrolling first, then horizontal wheel movement goes on to the next responder.
 */
#include "ui/vertical_only_ns_scroll_view.h"

namespace orvane {

void VerticalOnlyNSScrollView::scrollWheel(const platform::WidgetEvent& event) {
  ScrollView::scrollWheel(event);
  if (event.deltaX != 0)
    if (auto* next = nextResponder()) next->scrollWheel(event);
}

}  // namespace orvane
