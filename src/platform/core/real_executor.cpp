// The real executor: the main queue runs on the thread that runs the main run
// loop, each serial queue has a thread of its own (started when the queue is
// made, or when the executor takes over a queue made before it, and ended once
// the queue is gone), a global concurrent queue starts a thread per task, and
// delays use the wall clock.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/detail/executor.h"
#include "platform/core/detail/run_loop.h"
#include "platform/core/detail/fatal.h"

namespace platform::core_detail {

bool semaphoreTryTake(Semaphore::Impl& s);
bool semaphoreBlockingWait(Semaphore::Impl& s, std::optional<double> timeout);
void semaphoreRelease(Semaphore::Impl& s);

namespace {

using SteadyClock = std::chrono::steady_clock;

// A task and the queue it was queued on, which it keeps alive until it has run.
struct Item {
  Task task;
  bool barrier = false;
  std::shared_ptr<QueueState> queue;
};

// A queue's work. The lane does not keep its queue alive: when the queue goes
// (no handle and no item refers to it), the lane is told so and its thread ends.
struct Lane {
  std::uint64_t id = 0;
  std::string label;
  Queue::Kind kind = Queue::Kind::serial;
  std::mutex mutex;
  std::condition_variable cv;
  std::map<std::pair<SteadyClock::time_point, std::uint64_t>, Item> items;
  std::uint64_t seq = 0;
  bool stopping = false;  // the executor shuts down: what is queued is dropped
  bool gone = false;      // the queue is gone: the thread ends once it has nothing to run
  std::thread dispatcher;
  // Concurrent lanes: tasks in flight on their own threads.
  int running = 0;
  std::condition_variable idle;
};

class RealExecutor final : public Executor {
 public:
  RealExecutor() : mainThread_(std::this_thread::get_id()) {}

  ~RealExecutor() override {
    // A queue whose thread serves a run loop is free again only once its loop stops.
    shutDownRunLoops();
    std::unordered_map<std::uint64_t, std::shared_ptr<Lane>> lanes;
    {
      std::lock_guard lock(mutex_);
      lanes.swap(lanes_);
      // A lane thread ending from now on leaves its thread to be joined here.
      shuttingDown_ = true;
    }
    for (auto& [id, lane] : lanes) {
      {
        std::lock_guard lock(lane->mutex);
        lane->stopping = true;
      }
      lane->cv.notify_all();
    }
    for (auto& entry : lanes) {
      Lane& lane = *entry.second;
      if (lane.dispatcher.joinable()) lane.dispatcher.join();
      std::unique_lock lock(lane.mutex);
      lane.idle.wait(lock, [&lane] { return lane.running == 0; });
    }
    // The work dropped goes now, outside every lock: a queue it was the last to
    // hold tells this executor (which has no lane left) that it is gone.
    for (auto& entry : lanes) {
      std::map<std::pair<SteadyClock::time_point, std::uint64_t>, Item> dropped;
      {
        std::lock_guard lock(entry.second->mutex);
        dropped.swap(entry.second->items);
      }
    }
  }

  bool isVirtual() const override { return false; }

  double now() override {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count() - kReferenceDateOffset;
  }

  void submit(const std::shared_ptr<QueueState>& q, Task task, double delay, bool barrier) override {
    auto lane = laneFor(q);
    auto due = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(delay));
    {
      std::lock_guard lock(lane->mutex);
      if (lane->stopping) return;
      lane->items.emplace(std::make_pair(due, lane->seq++), Item{std::move(task), barrier, q});
    }
    lane->cv.notify_all();
  }

  void sync(const std::shared_ptr<QueueState>& q, Task task, bool barrier) override {
    if (q->kind != Queue::Kind::concurrent) {
      bool onIt = q->kind == Queue::Kind::main ? isMainThread() : queueIsRunningOnThisThread(q.get());
      if (onIt) fatal("deadlock: sync onto the serial queue \"" + q->label + "\" from a task already running on it");
    } else if (!barrier) {
      CurrentQueueScope scope(q.get());
      task();
      return;
    }
    // The block runs on the queue's thread while this one waits. When the
    // executor shuts down (the process ends) before the block has started, it
    // never will: the wait gives up and the block is dropped, as work queued
    // at exit is. A block already running is waited for.
    struct Waiter {
      std::mutex m;
      std::condition_variable cv;
      bool started = false, done = false, abandoned = false;
    };
    auto waiter = std::make_shared<Waiter>();
    auto lane = laneFor(q);
    submit(q, [waiter, &task] {
      {
        std::lock_guard lock(waiter->m);
        if (waiter->abandoned) return;
        waiter->started = true;
      }
      task();
      std::lock_guard lock(waiter->m);
      waiter->done = true;
      waiter->cv.notify_all();
    }, 0, barrier);
    std::unique_lock lock(waiter->m);
    while (!waiter->cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return waiter->done; })) {
      if (waiter->started) continue;
      bool stopping;
      {
        std::lock_guard laneLock(lane->mutex);
        stopping = lane->stopping;
      }
      if (stopping) {
        waiter->abandoned = true;
        return;
      }
    }
  }

  void sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

  bool semaphoreWait(Semaphore::Impl& s, std::optional<double> timeout) override {
    return semaphoreBlockingWait(s, timeout);
  }
  void semaphoreSignal(Semaphore::Impl& s) override { semaphoreRelease(s); }

  bool isMainThread() override {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
  }

  const QueueState* currentQueue() override {
    if (auto* q = innermostQueue()) return q;
    return nullptr;
  }

  void runMainLoop() override {
    {
      std::lock_guard lock(mutex_);
      mainThread_ = std::this_thread::get_id();
    }
    auto lane = laneFor(mainQueue().state());
    std::unique_lock lock(lane->mutex);
    mainStop_ = false;
    while (!mainStop_ && !lane->stopping) {
      if (lane->items.empty()) {
        lane->cv.wait(lock);
        continue;
      }
      auto it = lane->items.begin();
      if (it->first.first > SteadyClock::now()) {
        lane->cv.wait_until(lock, it->first.first);
        continue;
      }
      Item item = std::move(it->second);
      lane->items.erase(it);
      lock.unlock();
      {
        CurrentQueueScope scope(item.queue.get());
        item.task();
      }
      item = Item{};
      lock.lock();
    }
  }

  bool runNestedMainLoop(const std::function<bool()>& done, std::optional<double> seconds) override {
    if (!isMainThread()) {
      // Only the main thread can run main-queue work; anywhere else time just passes.
      if (seconds) sleep(*seconds);
      return done && done();
    }
    // A condition set by another thread is seen at the latest after this long,
    // even when nothing is queued to wake the loop.
    constexpr auto kSlice = std::chrono::milliseconds(50);
    const auto deadline = seconds ? SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                             std::chrono::duration<double>(std::max(*seconds, 0.0)))
                                  : SteadyClock::time_point::max();
    NestedMainLoopScope nested;
    auto lane = laneFor(mainQueue().state());
    while (true) {
      if (done && done()) return true;
      std::unique_lock lock(lane->mutex);
      const auto now = SteadyClock::now();
      if (lane->stopping || now >= deadline) return false;
      auto first = lane->items.begin();
      if (first == lane->items.end() || first->first.first > now) {
        auto until = std::min(deadline, now + kSlice);
        if (first != lane->items.end()) until = std::min(until, first->first.first);
        lane->cv.wait_until(lock, until);
        continue;
      }
      Item item = std::move(first->second);
      lane->items.erase(first);
      lock.unlock();
      CurrentQueueScope scope(item.queue.get());
      item.task();
    }
  }

  void queueMade(const std::shared_ptr<QueueState>& q) override { laneFor(q); }

  void queueGone(std::uint64_t id) override {
    std::shared_ptr<Lane> lane;
    {
      std::lock_guard lock(mutex_);
      auto it = lanes_.find(id);
      if (it == lanes_.end()) return;
      lane = it->second;
      // The main queue's lane belongs to the main thread, which stays.
      if (lane->kind == Queue::Kind::main) return;
    }
    {
      std::lock_guard lock(lane->mutex);
      lane->gone = true;
    }
    lane->cv.notify_all();
  }

  std::vector<std::string> queueThreads() override {
    std::vector<std::string> labels;
    std::lock_guard lock(mutex_);
    for (const auto& [id, lane] : lanes_)
      if (lane->dispatcher.joinable()) labels.push_back(lane->label);
    std::sort(labels.begin(), labels.end());
    return labels;
  }

  void stopMainLoop() override {
    auto lane = laneFor(mainQueue().state());
    {
      std::lock_guard lock(lane->mutex);
      mainStop_ = true;
    }
    lane->cv.notify_all();
  }

 private:
  // The queue's lane; the first call (when the queue is made) starts its thread.
  std::shared_ptr<Lane> laneFor(const std::shared_ptr<QueueState>& q) {
    std::lock_guard lock(mutex_);
    auto it = lanes_.find(q->id);
    if (it != lanes_.end()) return it->second;
    auto lane = std::make_shared<Lane>();
    lane->id = q->id;
    lane->label = q->label;
    lane->kind = q->kind;
    // Work a running task queues while the executor ends (its lanes already
    // stopped and taken away) is dropped, as all work queued at the end is: a
    // lane made now would never stop, so a sync onto it would wait for ever
    // and a thread started for it would outlive the executor.
    if (shuttingDown_) {
      lane->stopping = true;
      return lane;
    }
    lanes_.emplace(q->id, lane);
    if (q->kind == Queue::Kind::serial) {
      lane->dispatcher = std::thread([this, lane] {
        runSerial(*lane);
        retire(lane);
      });
    } else if (q->kind == Queue::Kind::concurrent) {
      lane->dispatcher = std::thread([this, lane] {
        runConcurrent(lane);
        retire(lane);
      });
    }
    return lane;
  }

  // The lane's thread has run the last work of a queue that is gone: the lane
  // leaves the executor and its thread, which cannot join itself, is detached
  // and ends by itself (it touches nothing of the executor after this). When
  // the executor shuts down meanwhile, the destructor joins the thread instead.
  void retire(const std::shared_ptr<Lane>& lane) {
    std::lock_guard lock(mutex_);
    if (shuttingDown_) return;
    if (auto it = lanes_.find(lane->id); it != lanes_.end() && it->second == lane) lanes_.erase(it);
    lane->dispatcher.detach();
  }

  // Waits for the first due item; false when the lane stops, or when its queue
  // is gone and nothing of it is left to run.
  static bool nextDue(Lane& lane, std::unique_lock<std::mutex>& lock, Item& out) {
    while (!lane.stopping) {
      if (lane.items.empty()) {
        if (lane.gone && lane.running == 0) return false;
        lane.cv.wait(lock);
        continue;
      }
      auto it = lane.items.begin();
      if (it->first.first > SteadyClock::now()) {
        lane.cv.wait_until(lock, it->first.first);
        continue;
      }
      out = std::move(it->second);
      lane.items.erase(it);
      return true;
    }
    return false;
  }

  static void runSerial(Lane& lane) {
    std::unique_lock lock(lane.mutex);
    Item item;
    while (nextDue(lane, lock, item)) {
      lock.unlock();
      {
        CurrentQueueScope scope(item.queue.get());
        item.task();
      }
      // The task's captures and its hold on the queue go outside the lock:
      // the queue may go with them, which tells this lane so.
      item = Item{};
      lock.lock();
    }
  }

  static void runConcurrent(const std::shared_ptr<Lane>& lane) {
    std::unique_lock lock(lane->mutex);
    Item item;
    while (nextDue(*lane, lock, item)) {
      if (item.barrier) {
        lane->idle.wait(lock, [&] { return lane->running == 0; });
        lock.unlock();
        {
          CurrentQueueScope scope(item.queue.get());
          item.task();
        }
        item = Item{};
        lock.lock();
        continue;
      }
      ++lane->running;
      std::thread([lane, work = std::move(item)]() mutable {
        {
          CurrentQueueScope scope(work.queue.get());
          work.task();
        }
        // The task's captures and its hold on the queue go before the lane
        // counts it done (an executor shutting down waits for that), outside
        // the lock: the queue may go with them, which tells the lane so.
        work = Item{};
        {
          std::lock_guard l(lane->mutex);
          --lane->running;
        }
        lane->idle.notify_all();
        lane->cv.notify_all();
      }).detach();
      item = Item{};
    }
  }

  std::mutex mutex_;
  std::thread::id mainThread_;
  std::unordered_map<std::uint64_t, std::shared_ptr<Lane>> lanes_;
  bool shuttingDown_ = false;
  bool mainStop_ = false;
};

}  // namespace

std::unique_ptr<Executor> makeRealExecutor() { return std::make_unique<RealExecutor>(); }

}  // namespace platform::core_detail
