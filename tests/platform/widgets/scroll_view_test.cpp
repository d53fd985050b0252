/*
 * Scrolls a 100-high view over a 400-high document and checks that scrolling stops at the
 * document's end (150 + 500 is clamped to 300). It also checks that each resulting origin is
 * logged in order.
 */
#include <gtest/gtest.h>

#include "platform/sim/widgets.h"
#include "platform/widgets/scroll_view.h"
#include "views_fixture.h"

using namespace platform;
using orvane_test::Views;

namespace {

TEST_F(Views, ScrollViewKeepsScrollingInsideTheDocumentAndRecordsIt) {
  auto scroll = std::make_shared<ScrollView>(Rect::make(0, 0, 100, 100));
  scroll->setDocumentView(std::make_shared<View>(Rect::make(0, 0, 100, 400)));
  scroll->scrollTo({0, 150});
  sim::scroll(*scroll, 0, 500);
  sim::scroll(*scroll, 0, -20);
  EXPECT_EQ(scroll->documentVisibleRect(), Rect::make(0, 280, 100, 100));
  EXPECT_EQ(scroll->scrollLog(), (std::vector<Point>{{0, 150}, {0, 300}, {0, 280}}));
}

}  // namespace
