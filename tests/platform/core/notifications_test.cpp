#include <gtest/gtest.h>

#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"
#include "platform/core/notifications.h"
#include "platform/sim/log.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class Notifications : public orvane_test::FreshMachine {};

TEST_F(Notifications, ObjectFilterAndRemoval) {
  auto& c = NotificationCenter::defaultCenter();
  int a = 1, b = 2;
  int anyCount = 0, onlyA = 0;
  c.addObserver("changed", [&](const Notification&) { ++anyCount; });
  auto t = c.addObserver("changed", [&](const Notification&) { ++onlyA; }, &a);
  c.post("changed", &a);
  c.post("changed", &b);
  c.post("other", &a);
  EXPECT_EQ(anyCount, 2);
  EXPECT_EQ(onlyA, 1);
  c.removeObserver(t);
  c.post("changed", &a);
  EXPECT_EQ(onlyA, 1);
  EXPECT_EQ(anyCount, 3);
}

TEST_F(Notifications, DeliveryQueueDefersUntilThatQueueRuns) {
  auto& c = NotificationCenter::distributedCenter();
  Queue q = makeSerialQueue("observer");
  std::string seenOn;
  c.addObserver("com.apple.screenIsLocked", [&](const Notification&) { seenOn = currentQueueLabel(); }, nullptr, q);
  c.post("com.apple.screenIsLocked");
  EXPECT_TRUE(seenOn.empty());
  advance(0);
  EXPECT_EQ(seenOn, "observer");
}

TEST_F(Notifications, CentresAreSeparate) {
  int ws = 0;
  NotificationCenter::workspaceCenter().addObserver("NSWorkspaceWillSleepNotification",
                                                    [&](const Notification&) { ++ws; });
  NotificationCenter::defaultCenter().post("NSWorkspaceWillSleepNotification");
  EXPECT_EQ(ws, 0);
  NotificationCenter::workspaceCenter().post("NSWorkspaceWillSleepNotification");
  EXPECT_EQ(ws, 1);
}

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
