#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifications_fixture.h"
#include "platform/core/log_sink.h"
#include "platform/sim/log.h"

using namespace platform;
using orvane_test::Notifications;

namespace {

TEST_F(Notifications, LogSinkIsReadBackFromAMark) {
  logInfo("before");
  auto mark = sim::logMark();
  logInfo("Initializing ");
  logInfo("Done initializing ");
  EXPECT_EQ(sim::logSince(mark), (std::vector<std::string>{"Initializing ", "Done initializing "}));
}

// The sink keeps the newest 200,000 messages, each as it was logged (an empty
// one too), and a mark older than the oldest kept reads from there.
TEST_F(Notifications, LogSinkKeepsTheNewestMessages) {
  const auto mark = sim::logMark();
  const int logged = 201500;
  for (int i = 0; i < logged; ++i) logInfo(i == logged - 2 ? std::string() : "message " + std::to_string(i));
  const auto kept = sim::logSince(mark);
  ASSERT_EQ(kept.size(), 200000u);
  EXPECT_EQ(kept.front(), "message 1500");
  EXPECT_EQ(kept[98500], "message 100000");
  EXPECT_EQ(kept[kept.size() - 2], "");
  EXPECT_EQ(kept.back(), "message 201499");
  EXPECT_EQ(sim::logSince(mark + 201000).front(), "message 201000");
  EXPECT_EQ(sim::logSince(sim::logMark()), std::vector<std::string>{});
}

}  // namespace
