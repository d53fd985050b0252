#include <gtest/gtest.h>

#include "platform/widgets/text_field.h"
#include "views_fixture.h"

using namespace platform;
using orvane_test::Views;

namespace {

TEST_F(Views, ALabelFitsItsTextAtTheFontsFixedMetrics) {
  auto label = TextField::labelWithString("0123456789");
  // Ten digits of the system face at 13 (1303/2048 of 0.9 x 13 each) + 4, rounded up; one line of 16.
  EXPECT_EQ(label->frame().size, (Size{79, 16}));
  label->font = Font::systemFont(Font::smallSystemFontSize);
  label->stringValue = "ab\ncd";
  // "ab" at 11 ((1255 + 1300)/2048 of 0.9 x 11) + 4, rounded up; two lines of 14.
  EXPECT_EQ(label->fittingSize(), (Size{17, 28}));
}

}  // namespace
