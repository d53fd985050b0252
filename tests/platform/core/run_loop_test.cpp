#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "platform/core/dispatch.h"
#include "platform/core/run_loop.h"
#include "platform/input/event_tap.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"
#include "support/fresh_machine.h"
#include "support/input_test_support.h"
#include "support/recorded.h"

using namespace platform;

namespace orvane_test {
namespace {

// The process is trusted for accessibility, as a tap on keys needs.
class VirtualRunLoop : public FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    sim::setAccessibilityTrusted(true);
  }
};

TEST_F(VirtualRunLoop, RunReturnsAndServedWorkBecomesTasksOfTheQueue) {
  Queue q = makeSerialQueue("loop queue");
  std::shared_ptr<RunLoop> loop;
  auto source = std::make_shared<RunLoopSource>();
  bool returned = false;
  q.async([&] {
    loop = RunLoop::current();
    loop->addSource(source);
    loop->run();
    returned = true;
  });
  advance(0);
  ASSERT_TRUE(loop);
  EXPECT_TRUE(returned);
  EXPECT_TRUE(loop->isRunning());
  EXPECT_EQ(loop->queueLabel(), "loop queue");

  // A performed block waits for a wake-up, then runs as a task of the loop's queue.
  std::vector<std::string> ranOn;
  loop->performBlock([&] { ranOn.push_back(currentQueueLabel()); });
  advance(0);
  EXPECT_TRUE(ranOn.empty());
  loop->wakeUp();
  advance(0);
  EXPECT_EQ(ranOn, std::vector<std::string>{"loop queue"});

  // A block queued before a stop never runs; a stopped loop takes nothing.
  loop->performBlock([&] { ranOn.push_back("after stop"); });
  loop->wakeUp();
  loop->stop();
  advance(0);
  EXPECT_FALSE(loop->isRunning());
  loop->performBlock([&] { ranOn.push_back("never"); });
  loop->wakeUp();
  advance(0);
  EXPECT_EQ(ranOn.size(), 1u);
}

TEST_F(VirtualRunLoop, RunWithoutSourcesOrAfterAStopReturnsAtOnce) {
  Queue q = makeSerialQueue("empty");
  std::shared_ptr<RunLoop> loop;
  q.async([&] {
    loop = RunLoop::current();
    loop->run();
  });
  advance(0);
  EXPECT_FALSE(loop->isRunning());

  auto source = std::make_shared<RunLoopSource>();
  loop->addSource(source);
  loop->stop();  // before the run: the next run returns at once
  q.async([&] { RunLoop::current()->run(); });
  advance(0);
  EXPECT_FALSE(loop->isRunning());
  q.async([&] { RunLoop::current()->run(); });
  advance(0);
  EXPECT_TRUE(loop->isRunning());
  source->invalidate();
  EXPECT_FALSE(loop->containsSource(source));
}

TEST_F(VirtualRunLoop, TapCallbackMaySyncOntoTheMainQueue) {
  std::vector<std::string> seen;
  TappedQueue tapped(eventMaskBit(EventType::keyDown), [&](EventType, const Event& e) -> std::optional<Event> {
    seen.push_back(currentQueueLabel());
    mainQueue().sync([&] { seen.push_back(isMainThread() ? "main" : "not main"); });
    return e;
  });
  sim::keyDown(53);
  advance(0);
  EXPECT_EQ(seen, (std::vector<std::string>{"tap queue", "main"}));
  EXPECT_TRUE(lastRecorded(sim::eventDeliveries(), "the event deliveries").reachedApplication);
}

class RealRunLoop : public FreshMachine {
 protected:
  void SetUp() override {
    startMachine(false);
    sim::setAccessibilityTrusted(true);
  }
};

// The tap's callback runs on the tap queue's own thread and may wait for the
// main thread; stopping the loop frees that thread for the queue's next task.
TEST_F(RealRunLoop, TapCallbackRunsOnTheTapQueuesThreadAndStopEndsTheLoop) {
  std::mutex m;
  std::vector<std::string> labels;
  std::thread::id mainThread = std::this_thread::get_id();
  std::atomic<bool> offMainThread{true};
  auto tap = EventTap::create(EventTapLocation::session, EventTapPlacement::headInsert, EventTapOptions::defaultTap,
                              eventMaskBit(EventType::keyDown), [&](EventType, const Event& e) {
                                if (std::this_thread::get_id() == mainThread) offMainThread = false;
                                std::string mainLabel;
                                mainQueue().sync([&] { mainLabel = currentQueueLabel(); });
                                std::lock_guard lock(m);
                                labels.push_back(currentQueueLabel() + " " + mainLabel);
                                return std::optional<Event>(e);
                              });
  ASSERT_TRUE(tap);
  auto source = tap->createRunLoopSource();
  Queue q = makeSerialQueue("Presslane Runloop");
  std::promise<std::shared_ptr<RunLoop>> loopPromise;
  std::atomic<bool> runReturned{false};
  q.async([&] {
    auto loop = RunLoop::current();
    loop->addSource(source);
    loopPromise.set_value(loop);
    loop->run();
    runReturned = true;
  });
  auto loop = loopPromise.get_future().get();
  while (!loop->isRunning()) std::this_thread::yield();

  // The person presses keys from another thread while this one runs the main loop.
  std::thread person([&] {
    sim::keyDown(53);
    sim::keyDown(53);
    for (int i = 0; i < 400; ++i) {
      auto d = sim::eventDeliveries();
      if (d.size() == 2 && d[0].done && d[1].done) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    mainQueue().async([] { stopMainLoop(); });
  });
  runMainLoop();
  person.join();
  {
    std::lock_guard lock(m);
    EXPECT_EQ(labels, (std::vector<std::string>{"Presslane Runloop com.apple.main-thread",
                                                "Presslane Runloop com.apple.main-thread"}));
  }
  EXPECT_TRUE(offMainThread.load());
  EXPECT_EQ(sim::eventDeliveries().size(), 2u);

  loop->stop();
  bool next = false;
  q.sync([&] { next = true; });  // the queue's thread is free again
  EXPECT_TRUE(runReturned.load());
  EXPECT_TRUE(next);
}

// Shutting the executor down stops a loop that is still running.
TEST_F(RealRunLoop, ExecutorShutdownStopsRunningLoops) {
  auto source = std::make_shared<RunLoopSource>();
  std::promise<std::shared_ptr<RunLoop>> loopPromise;
  makeSerialQueue("forever").async([&] {
    auto loop = RunLoop::current();
    loop->addSource(source);
    loopPromise.set_value(loop);
    loop->run();
  });
  auto loop = loopPromise.get_future().get();
  while (!loop->isRunning()) std::this_thread::yield();
  startMachine(true);  // the old executor joins its threads
  EXPECT_FALSE(loop->isRunning());
}

}  // namespace
}  // namespace orvane_test
