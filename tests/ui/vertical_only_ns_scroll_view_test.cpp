/*
 * Checks that a vertical-only scroll view nested inside a sideways-scrolling view keeps every
 * wheel event in its own log, and passes only the sideways motion on to the outer scroll view.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/widgets/scroll_view.h"
#include "platform/widgets/widget_event.h"
#include "small_views_fixture.h"
#include "ui/vertical_only_ns_scroll_view.h"

using namespace orvane;
using orvane_test::SmallViews;
using platform::WidgetEvent;

namespace {

TEST_F(SmallViews, OnlySidewaysScrollingIsPassedOn) {
  auto outer = std::make_shared<platform::ScrollView>(platform::makeRect(0, 0, 200, 100));
  auto wide = std::make_shared<platform::View>(platform::makeRect(0, 0, 800, 100));
  outer->setDocumentView(wide);
  // The inner view is as wide as its document (200) but a quarter as tall (100 of 400), so only
  // vertical scrolling fits it, while the outer document is 800 wide.
  auto inner = std::make_shared<VerticalOnlyNSScrollView>(platform::makeRect(0, 0, 200, 100));
  inner->setDocumentView(std::make_shared<platform::View>(platform::makeRect(0, 0, 200, 400)));
  wide->addSubview(inner);

  inner->scrollWheel(WidgetEvent::scroll(0, -30));
  EXPECT_EQ(inner->scrollLog().size(), 1u);
  EXPECT_TRUE(outer->scrollLog().empty());
  inner->scrollWheel(WidgetEvent::scroll(-40, 0));
  ASSERT_EQ(outer->scrollLog().size(), 1u);
  EXPECT_EQ(outer->scrollLog()[0], (platform::Point{40, 0}));
  EXPECT_EQ(inner->scrollLog().size(), 2u);
}

}  // namespace
