// The result of a step that can fail: reading it the wrong way ends the
// process naming the reason, and steps run in order stop at the first that
// fails.
#include "platform/core/result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::failure;
using platform::Result;

struct KindAndText {
  int kind = 0;
  std::string why;
};
enum class Fault { none, unsupported, malformed };

// Reading the value of a failed result is a programming fault: the process
// ends, and what it says on the way names the reason, however the value is
// reached, for a reason in words, a kind with its words and an enumeration.
TEST(Result, ReadingTheValueOfAFailureEndsTheProcessNamingTheReason) {
  const Result<std::vector<int>> asleep = failure("the display is asleep");
  EXPECT_DEATH(static_cast<void>(asleep.value()), "the value of a failed result was read: the display is asleep");
  EXPECT_DEATH(static_cast<void>(*asleep), "the value of a failed result was read: the display is asleep");
  EXPECT_DEATH(static_cast<void>(asleep->size()), "the value of a failed result was read: the display is asleep");
  EXPECT_DEATH(static_cast<void>(*Result<int>(failure("moved out"))), "failed result was read: moved out");

  const Result<int, KindAndText> kind = failure(KindAndText{2, "no such bus"});
  EXPECT_DEATH(static_cast<void>(kind.value()), "the value of a failed result was read: no such bus");
  const Result<int, Fault> fault = failure(Fault::malformed);
  EXPECT_DEATH(static_cast<void>(*fault), "the value of a failed result was read: reason 2");

  const Result<int> value = 7;
  EXPECT_DEATH(static_cast<void>(value.error()), "the reason of a result that holds a value was read");
}

// Steps run in order until one fails: its reason is the result, and no step
// after it runs.
TEST(Result, StepsInOrderStopAtTheFirstFailure) {
  std::vector<int> ran;
  auto step = [&](int n, bool fails) {
    return [&ran, n, fails]() -> Result<void> {
      ran.push_back(n);
      if (fails) return failure("step " + std::to_string(n) + " failed");
      return {};
    };
  };
  const auto stopped = platform::inOrder(step(1, false), step(2, true), step(3, true), step(4, false));
  ASSERT_FALSE(stopped);
  EXPECT_EQ(stopped.error(), "step 2 failed");
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));

  ran.clear();
  EXPECT_TRUE(platform::inOrder(step(1, false), step(2, false)));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

}  // namespace
