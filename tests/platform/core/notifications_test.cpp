/*
 * Exercises the notification centres on a fresh machine: filtering by object and removing an
 * observer, delivery deferred to an observer's queue, keeping centres apart, and which distributed
 * posts the simulator records. Each test registers lambdas that capture local counters by
 * reference, posts, then checks the counters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notifications_fixture.h"
#include "platform/core/bundle.h"
#include "platform/core/dispatch.h"
#include "platform/core/notifications.h"
#include "platform/sim/services.h"
#include "platform/system/system_services_fixture.h"

using namespace platform;
using orvane_test::Notifications;
using orvane_test::SystemServices;

namespace {

TEST_F(Notifications, ObjectFilterAndRemoval) {
  auto& c = NotificationCenter::defaultCenter();
  int a = 1, b = 2;
  int anyCount = 0, onlyA = 0;
  c.addObserver("changed", [&](const Notification&) { ++anyCount; });
  // Passing &a limits this observer to posts whose object is that pointer, while the first
  // observer, given no object, sees every "changed" post: after the three posts anyCount is 2 and
  // onlyA is 1, and "other" reaches neither.
  auto t = c.addObserver("changed", [&](const Notification&) { ++onlyA; }, &a);
  c.post("changed", &a);
  c.post("changed", &b);
  c.post("other", &a);
  EXPECT_EQ(anyCount, 2);
  EXPECT_EQ(onlyA, 1);
  // The token returned by addObserver removes only that observer; the unfiltered one stays, so the
  // next post raises anyCount to 3 and leaves onlyA at 1.
  c.removeObserver(t);
  c.post("changed", &a);
  EXPECT_EQ(onlyA, 1);
  EXPECT_EQ(anyCount, 3);
}

TEST_F(Notifications, DeliveryQueueDefersUntilThatQueueRuns) {
  auto& c = NotificationCenter::distributedCenter();
  Queue q = makeSerialQueue("observer");
  std::string seenOn;
  // Given a queue, post only schedules the block; it runs on that queue, whose label it records,
  // once advance(0) lets queued work run.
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
  // The same name posted on the default centre does not reach an observer registered with the
  // workspace centre.
  NotificationCenter::defaultCenter().post("NSWorkspaceWillSleepNotification");
  EXPECT_EQ(ws, 0);
  NotificationCenter::workspaceCenter().post("NSWorkspaceWillSleepNotification");
  EXPECT_EQ(ws, 1);
}

TEST_F(SystemServices, DistributedPostsOfThisProcessAreLoggedAndOthersAreNot) {
  std::vector<std::string> seen;
  NotificationCenter::distributedCenter().addObserver("PresslaneDidStart", [&](const Notification& n) {
    seen.push_back(n.objectText.value_or("none"));
  });
  Notification own;
  own.name = "PresslaneDidStart";
  own.objectText = bundleIdentifier();
  NotificationCenter::distributedCenter().post(own);
  // A post made as another application still reaches this process's observers but is not among the
  // recorded posts, so only the one own post is listed.
  sim::postDistributedAsOtherApplication("PresslaneDidStart", "com.example.player");
  EXPECT_EQ(seen, (std::vector<std::string>{bundleIdentifier(), "com.example.player"}));
  auto posts = sim::distributedPosts();
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].name, "PresslaneDidStart");
  EXPECT_EQ(posts[0].object, bundleIdentifier());

  // Inspection keeps the last 256 posts and counts them all.
  for (int i = 0; i < 300; ++i) {
    // 301 own posts in all (the first plus 300); keeping the newest 256 drops 45, the
    // bundle-identifier post and i = 0 to 43, so the front is "44".
    own.objectText = std::to_string(i);
    NotificationCenter::distributedCenter().post(own);
  }
  posts = sim::distributedPosts();
  EXPECT_EQ(sim::distributedPostCount(), 301u);
  ASSERT_EQ(posts.size(), 256u);
  EXPECT_EQ(posts.front().object, "44");
  EXPECT_EQ(posts.back().object, "299");
}

}  // namespace
