// The standard date description.
#include <gtest/gtest.h>

#include "platform/core/date_description.h"

namespace {

TEST(DateDescription, UTCTextAndTheDistantPast) {
  // 2024-01-31 08:15:02 UTC is 1706688902 s after 1970, 978307200 s of which precede the reference date.
  EXPECT_EQ(platform::dateDescription({1706688902.0 - 978307200.0}), "2024-01-31 08:15:02 +0000");
  EXPECT_EQ(platform::dateDescription({0.75}), "2001-01-01 00:00:00 +0000");
  EXPECT_EQ(platform::dateDescription({-0.5}), "2000-12-31 23:59:59 +0000");
  EXPECT_EQ(platform::dateDescription(platform::distantPast()), "0001-01-01 00:00:00 +0000");
}

}  // namespace
