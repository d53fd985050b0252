#include "base/packed_tag.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

TEST(PackedTag, PacksTheMenusForms) {
  // An arrangement item: display 5 next to display 7, side 1, alignment 3.
  EXPECT_EQ(packTag({{5, 0, 24}, {7, 24, 24}, {3, 48, 4}, {1, 52, 4}}), std::optional<std::int64_t>(0x13000007000005));
  // A quick-configuration item: display 5, kind 0, group 2, value 70.
  EXPECT_EQ(packTag({{5, 0, 24}, {0, 24, 4}, {2, 28, 20}, {70, 48, 14}}), std::optional<std::int64_t>(19703248906616837));
  EXPECT_EQ(deviceValueTag(7, 1), std::optional<std::int64_t>(7 + (std::int64_t{1} << 24)));
  EXPECT_EQ(deviceValueTag(0, 3), std::optional<std::int64_t>(3 * 16777216));
}

TEST(PackedTag, RefusesWhatWouldSpillOrGoNegative) {
  EXPECT_FALSE(deviceValueTag(std::int64_t{1} << 24, 0));   // device beyond 24 bits
  EXPECT_FALSE(deviceValueTag(1, std::int64_t{1} << 24));   // value beyond 24 bits
  EXPECT_FALSE(deviceValueTag(-1, 0));
  EXPECT_FALSE(deviceValueTag(1, -1));
  EXPECT_FALSE(packTag({{1, 0, 24}, {1, 20, 8}}));          // overlapping fields
  EXPECT_FALSE(packTag({{1, 48, 16}}));                     // reaches the sign bit
  EXPECT_TRUE(packTag({{(std::int64_t{1} << 15) - 1, 48, 15}}));
}

TEST(PackedTag, ReadsFieldsBack) {
  std::int64_t tag = 0x13000007000005;
  EXPECT_EQ(tagDevice(tag), 5);
  EXPECT_EQ(tagValue(tag), 7);
  EXPECT_EQ(tagField(tag, 48, 4), 3);
  EXPECT_EQ(tagField(tag, 52, 4), 1);
}

}  // namespace
}  // namespace orvane
