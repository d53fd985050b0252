// The random number generator: the numbers a range gets from scripted words,
// the words it draws again, and reproducible seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/core/random.h"
#include "platform/sim/random.h"
#include "support/fresh_machine.h"

namespace {

using Random = orvane_test::FreshMachine;

TEST_F(Random, ScriptedWordsMapOntoTheRangeAndUnevenWordsAreDrawnAgain) {
  struct Case {
    std::uint32_t low, high;
    std::vector<std::uint32_t> words;
    std::uint32_t expected;
    std::size_t wordsUsed;
  };
  const Case cases[] = {
      // 1...4294967295: the word 0 gives 1, never 0; 0xFFFFFFFF is drawn again.
      {1, 0xFFFFFFFFu, {0}, 1, 1},
      {1, 0xFFFFFFFFu, {0xFFFFFFFEu}, 0xFFFFFFFFu, 1},
      {1, 0xFFFFFFFFu, {0xFFFFFFFFu, 41}, 42, 2},
      // A range of 3: only 0xFFFFFFFF lies beyond the last whole multiple of 3.
      {10, 12, {4}, 11, 1},
      {10, 12, {0xFFFFFFFFu, 0xFFFFFFFFu, 2}, 12, 3},
      // The whole 32-bit range takes the word as it is.
      {0, 0xFFFFFFFFu, {0xFFFFFFFFu}, 0xFFFFFFFFu, 1},
      // One number: no word is drawn.
      {7, 7, {5}, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + "..." + std::to_string(c.high));
    platform::sim::scriptRandomWords(c.words);
    EXPECT_EQ(platform::randomInRange(c.low, c.high), c.expected);
    EXPECT_EQ(platform::sim::scriptedRandomWordsLeft(), c.words.size() - c.wordsUsed);
    while (platform::sim::scriptedRandomWordsLeft() > 0) platform::randomInRange(0, 0xFFFFFFFFu);
  }
}

TEST_F(Random, ASeedRepeatsItsNumbersAndAFreshMachineForgetsTheScript) {
  auto draw = [] {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < 8; ++i) out.push_back(platform::randomInRange(1, 0xFFFFFFFFu));
    return out;
  };
  platform::sim::seedRandom(2024);
  const auto first = draw();
  platform::sim::seedRandom(2024);
  EXPECT_EQ(draw(), first);
  platform::sim::seedRandom(2025);
  EXPECT_NE(draw(), first);
  EXPECT_EQ(std::set<std::uint32_t>(first.begin(), first.end()).size(), first.size());
  EXPECT_EQ(first.end(), std::find(first.begin(), first.end(), 0u));

  platform::sim::scriptRandomWords({1, 2, 3});
  startMachine();
  EXPECT_EQ(platform::sim::scriptedRandomWordsLeft(), 0u);
}

}  // namespace
