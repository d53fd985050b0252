#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <thread>

#include "platform/core/detail/executor.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "support/fresh_machine.h"
#include "support/thread_count.h"

using namespace platform;

namespace {

class RealDispatch : public orvane_test::FreshMachine {
 protected:
  void SetUp() override { startMachine(false); }
};

TEST_F(RealDispatch, SerialQueueNeverRunsTwoTasksAtOnce) {
  Queue q = makeSerialQueue("serial");
  std::atomic<int> inside{0};
  std::atomic<int> maxInside{0};
  std::atomic<int> done{0};
  constexpr int kTasks = 200;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < kTasks / 4; ++i)
        q.async([&] {
          int now = ++inside;
          int prev = maxInside.load();
          while (now > prev && !maxInside.compare_exchange_weak(prev, now)) {
          }
          std::this_thread::yield();
          --inside;
          ++done;
        });
    });
  for (auto& p : posters) p.join();
  q.sync([] {});
  EXPECT_EQ(done.load(), kTasks);
  EXPECT_EQ(maxInside.load(), 1);
}

// A serial queue's thread is started when the queue is made, so its first
// task costs the caller no thread; an executor that takes over (a fresh Mac)
// starts the threads of the queues alive then; the virtual clock starts none.
TEST_F(RealDispatch, ASerialQueuesThreadRunsFromTheMomentTheQueueIsMade) {
  using ::testing::Contains;
  Queue q = makeSerialQueue("made at launch");
  EXPECT_THAT(sim::queueThreads(), Contains("made at launch")) << "before any work was queued on it";

  startMachine(false);
  EXPECT_THAT(sim::queueThreads(), Contains("made at launch")) << "on the executor that took over";
  std::atomic<bool> ran{false};
  q.sync([&] { ran = true; });
  EXPECT_TRUE(ran.load());

  sim::useVirtualClock();
  EXPECT_TRUE(sim::queueThreads().empty());
  Queue later = makeSerialQueue("made on the virtual clock");
  EXPECT_TRUE(sim::queueThreads().empty());
}

// A serial queue's thread ends once the queue is gone: no handle is left and
// the work queued on it, delayed work included, has run. The last reference
// may go on the queue's own thread, which then ends without waiting for itself.
TEST_F(RealDispatch, ASerialQueuesThreadEndsOnceTheQueueAndItsWorkAreGone) {
  using ::testing::Contains;
  using ::testing::Not;
  struct Case {
    const char* label;
    std::function<void(const char* label, std::atomic<bool>& ran)> use;
  };
  const Case cases[] = {
      {"its handle goes",
       [](const char* label, std::atomic<bool>& ran) {
         Queue q = makeSerialQueue(label);
         q.sync([&] { ran = true; });
       }},
      {"nobody holds it but its delayed work",
       [](const char* label, std::atomic<bool>& ran) {
         makeSerialQueue(label).asyncAfter(0.05, [&ran] { ran = true; });
       }},
      {"its own work holds the last handle",
       [](const char* label, std::atomic<bool>& ran) {
         auto go = std::make_shared<Semaphore>(0);
         {
           Queue q = makeSerialQueue(label);
           q.async([q, go, &ran] {
             go->wait();
             ran = true;
           });
         }
         go->signal();  // the queue's last handle goes with its work, on its thread
       }},
  };
  const auto before = orvane_test::threadCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::atomic<bool> ran{false};
    c.use(c.label, ran);
    EXPECT_TRUE(orvane_test::eventually([&] { return ran.load(); })) << "the queue's work ran";
    EXPECT_TRUE(orvane_test::eventually([&] {
      const auto threads = sim::queueThreads();
      return std::find(threads.begin(), threads.end(), c.label) == threads.end();
    })) << "the queue's thread ended";
  }
  EXPECT_TRUE(orvane_test::eventually([&] { return orvane_test::threadCount() <= before; }))
      << orvane_test::threadCount() << " threads, " << before << " before";
  // A queue made now gets a thread of its own again.
  Queue later = makeSerialQueue("made after");
  EXPECT_THAT(sim::queueThreads(), Contains("made after"));
  EXPECT_THAT(sim::queueThreads(), Not(Contains("its handle goes")));
}

TEST_F(RealDispatch, WorkFromAnotherThreadReachesTheMainRunLoop) {
  std::atomic<bool> ranOnMain{false};
  std::thread other([&] {
    mainQueue().async([&] {
      ranOnMain = isMainThread();
      stopMainLoop();
    });
  });
  runMainLoop();
  other.join();
  EXPECT_TRUE(ranOnMain.load());
}

// The process ends while a background queue waits on the main queue, whose
// loop no longer runs: the wait ends with the block dropped, and the end is not
// held up by a thread that can never finish.
// A real executor that says when a sync has reached it, so that a test knows
// the executor a waiting task waits on is this one and not the next.
class SyncSeen final : public core_detail::Executor {
 public:
  explicit SyncSeen(std::atomic<bool>& seen) : seen_(seen) {}
  bool isVirtual() const override { return inner_->isVirtual(); }
  double now() override { return inner_->now(); }
  void submit(const std::shared_ptr<core_detail::QueueState>& q, core_detail::Task task, double delay,
              bool barrier) override {
    inner_->submit(q, std::move(task), delay, barrier);
  }
  void sync(const std::shared_ptr<core_detail::QueueState>& q, core_detail::Task task, bool barrier) override {
    seen_ = true;
    inner_->sync(q, std::move(task), barrier);
  }
  void sleep(double seconds) override { inner_->sleep(seconds); }
  bool semaphoreWait(Semaphore::Impl& s, std::optional<double> timeout) override {
    return inner_->semaphoreWait(s, timeout);
  }
  void semaphoreSignal(Semaphore::Impl& s) override { inner_->semaphoreSignal(s); }
  bool isMainThread() override { return inner_->isMainThread(); }
  const core_detail::QueueState* currentQueue() override { return inner_->currentQueue(); }
  void runMainLoop() override { inner_->runMainLoop(); }
  void stopMainLoop() override { inner_->stopMainLoop(); }
  bool runNestedMainLoop(const std::function<bool()>& done, std::optional<double> seconds) override {
    return inner_->runNestedMainLoop(done, seconds);
  }
  void queueMade(const std::shared_ptr<core_detail::QueueState>& q) override { inner_->queueMade(q); }
  void queueGone(std::uint64_t id) override { inner_->queueGone(id); }
  std::vector<std::string> queueThreads() override { return inner_->queueThreads(); }

 private:
  std::atomic<bool>& seen_;
  std::unique_ptr<core_detail::Executor> inner_ = core_detail::makeRealExecutor();
};

// The executor may end at any point of the sync: before its block is queued
// (the task still on its way to the wait) or while it waits; either way the
// block is dropped and the task goes on.
TEST_F(RealDispatch, EndingWhileAQueueWaitsOnTheMainQueueDropsTheBlockInsteadOfHanging) {
  for (int pause : {0, 20}) {
    SCOPED_TRACE(pause);
    std::atomic<bool> waiting{false}, ran{false}, returned{false};
    core_detail::installExecutor(std::make_unique<SyncSeen>(waiting));
    globalQueue(QoS::defaultQoS).async([&] {
      mainQueue().sync([&] { ran = true; });
      returned = true;
    });
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    core_detail::installExecutor(core_detail::makeRealExecutor());  // the old executor ends here
    EXPECT_TRUE(returned.load());
    EXPECT_FALSE(ran.load());
  }
}

TEST_F(RealDispatch, BarrierWaitsForEarlierConcurrentWork) {
  Queue g = globalQueue(QoS::defaultQoS);
  std::atomic<int> finished{0};
  for (int i = 0; i < 8; ++i)
    g.async([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ++finished;
    });
  int seen = -1;
  g.syncBarrier([&] { seen = finished.load(); });
  EXPECT_EQ(seen, 8);
}

TEST_F(RealDispatch, SemaphoreHandsOverBetweenThreads) {
  Semaphore s(0);
  makeSerialQueue("signaller").asyncAfter(0.002, [&] { s.signal(); });
  EXPECT_TRUE(s.wait(5.0));
  EXPECT_FALSE(s.wait(0.001));
}

// A waiter may destroy the semaphore as soon as its wait returns; the
// signaller must be done with it by then (a thread-sanitizer build reports
// any use after that).
TEST_F(RealDispatch, ASemaphoreCanGoAsSoonAsItsWaitReturns) {
  for (int i = 0; i < 500; ++i) {
    auto s = std::make_unique<Semaphore>(0);
    std::thread signaller([p = s.get()] { p->signal(); });
    ASSERT_TRUE(s->wait(5.0));
    s.reset();
    signaller.join();
  }
}

}  // namespace
