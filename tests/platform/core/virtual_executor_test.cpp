/*
 * Tests a simulated dispatch layer where time is virtual: queued blocks, delays, sleeps and
 * semaphore waits only move when the test lets time pass, so outcomes are exact and repeatable.
 * Each test starts from a fresh machine via the fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

class VirtualDispatch : public orvane_test::FreshMachine {};

TEST_F(VirtualDispatch, RunsByDueTimeThenSubmission) {
  std::vector<std::string> order;
  Queue a = makeSerialQueue("a");
  Queue b = makeSerialQueue("b");
  mainQueue().asyncAfter(0.5, [&] { order.push_back("main@0.5"); });
  a.async([&] { order.push_back("a1"); });
  b.asyncAfter(0.2, [&] { order.push_back("b@0.2"); });
  mainQueue().async([&] { order.push_back("main1"); });
  a.async([&] { order.push_back("a2"); });
  EXPECT_TRUE(order.empty()) << "nothing runs until time is let pass";
  // Blocks due now run first in submission order across queues (a1, main1, a2), then delayed ones
  // by due time: b at 0.2 before main at 0.5.
  advance(1.0);
  EXPECT_EQ(order, (std::vector<std::string>{"a1", "main1", "a2", "b@0.2", "main@0.5"}));
}

TEST_F(VirtualDispatch, DelayFiresExactlyAtItsDueTime) {
  bool fired = false;
  double firedAt = 0;
  const double start = secondsSinceReferenceDate();
  mainQueue().asyncAfter(1.0, [&] {
    fired = true;
    firedAt = secondsSinceReferenceDate();
  });
  advance(0.999);
  EXPECT_FALSE(fired);
  // The two advances sum to exactly 1.0, so the block fires when the clock reaches its due time,
  // not after it.
  advance(0.001);
  EXPECT_TRUE(fired);
  EXPECT_DOUBLE_EQ(firedAt - start, 1.0);
}

TEST_F(VirtualDispatch, SupersededDelayedBlockStillRuns) {
  // Debouncing is the caller's business: every scheduled block runs and decides.
  int newest = 0;
  std::vector<int> ran;
  for (int i = 1; i <= 3; ++i) {
    newest = i;
    mainQueue().asyncAfter(1.0, [&, i] { ran.push_back(i == newest ? i : -i); });
    // Blocks fall due at 1.0, 1.2 and 1.4; after the loop the clock is at 0.6, so advancing 1.0 to
    // 1.6 runs all three. By then newest is 3, so only the last records itself as positive.
    advance(0.2);
  }
  advance(1.0);
  EXPECT_EQ(ran, (std::vector<int>{-1, -2, 3}));
}

TEST_F(VirtualDispatch, QueueIdentityAndMainThreadAreKnownInsideTasks) {
  Queue q = makeSerialQueue("Global DDC queue");
  bool onQ = false, mainInside = true, mainOutside = false;
  std::string label;
  q.async([&] {
    onQ = q.isCurrent();
    mainInside = isMainThread();
    label = currentQueueLabel();
  });
  mainQueue().async([&] { mainOutside = isMainThread() && mainQueue().isCurrent(); });
  // Advancing by zero still runs everything already due.
  advance(0);
  EXPECT_TRUE(onQ);
  EXPECT_FALSE(mainInside);
  EXPECT_EQ(label, "Global DDC queue");
  EXPECT_TRUE(mainOutside);
}

TEST_F(VirtualDispatch, SyncRunsInlineAfterWhatWasQueuedBefore) {
  Queue q = makeSerialQueue("write");
  std::vector<int> order;
  q.asyncBarrier([&] { order.push_back(1); });
  q.asyncBarrier([&] { order.push_back(2); });
  // Without any advance, sync first drains the two barriers queued before it, then runs its block
  // inline.
  q.sync([&] { order.push_back(3); });
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(VirtualDispatch, NestedSyncOnTheSameSerialQueueIsADeadlock) {
  EXPECT_DEATH(
      {
        Queue q = makeSerialQueue("q");
        q.sync([&] { q.sync([] {}); });
      },
      "deadlock");
}

TEST_F(VirtualDispatch, SleepAdvancesTheClock) {
  const double start = secondsSinceReferenceDate();
  sleepMilliseconds(50);
  sleepMicroseconds(10000);
  // 50 ms plus 10000 µs gives 0.06 s of virtual time.
  EXPECT_NEAR(secondsSinceReferenceDate() - start, 0.06, 1e-6);
}

TEST_F(VirtualDispatch, SemaphoreOfOneSerialisesAndTimesOut) {
  Semaphore s(1);
  EXPECT_TRUE(s.wait());
  const double start = secondsSinceReferenceDate();
  EXPECT_FALSE(s.wait(0.5)) << "nothing can signal it within the timeout";
  EXPECT_NEAR(secondsSinceReferenceDate() - start, 0.5, 1e-6);
  // A signal queued on another lane satisfies a waiter.
  globalQueue(QoS::background).asyncAfter(0.2, [&] { s.signal(); });
  // With no timeout, the wait lets virtual time run until the background block signals at 0.2.
  EXPECT_TRUE(s.wait());
  EXPECT_EQ(s.count(), 0);
}

TEST_F(VirtualDispatch, SemaphoreThatNobodyCanSignalFailsLoudly) {
  EXPECT_DEATH(
      {
        Semaphore s(0);
        s.wait();
      },
      "can never be satisfied");
}

}  // namespace
