// The virtual executor: one thread and a virtual clock. Every queue is a lane of
// one scheduler ordered by due time and then by submission; nothing runs until
// the test (or the scripted console) lets time pass.
#include <algorithm>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "platform/core/detail/executor.h"
#include "platform/core/detail/fatal.h"
#include "platform/sim/executor.h"

namespace platform::core_detail {

bool semaphoreTryTake(Semaphore::Impl& s);
void semaphoreRelease(Semaphore::Impl& s);

namespace {

struct DueTask {
  std::shared_ptr<QueueState> queue;
  Task task;
};

class VirtualExecutor final : public Executor, public sim::VirtualClock {
 public:
  explicit VirtualExecutor(double start) : now_(start) {}

  bool isVirtual() const override { return true; }
  double now() override { return now_; }

  void submit(const std::shared_ptr<QueueState>& q, Task task, double delay, bool) override {
    const Key key{now_ + delay, seq_++};
    items_.emplace(key, DueTask{q, std::move(task)});
    byQueue_[q.get()].insert(key);
  }

  void sync(const std::shared_ptr<QueueState>& q, Task task, bool) override {
    if (q->kind != Queue::Kind::concurrent && busy(q.get()))
      fatal("deadlock: sync onto the serial queue \"" + q->label + "\" from a task already running on it");
    if (q->kind != Queue::Kind::concurrent) {
      // What was queued on this lane before and is due runs first, as the
      // queue's own thread would have run it before reaching this block. The
      // lane's own keys find it without looking through the other lanes' work,
      // so a long run of calls costs time in proportion to its length.
      while (true) {
        auto lane = byQueue_.find(q.get());
        if (lane == byQueue_.end() || lane->second.begin()->first > now_) break;
        DueTask item = take(items_.find(*lane->second.begin()));
        run(item);
      }
    }
    CurrentQueueScope scope(q.get());
    task();
  }

  void sleep(double seconds) override { now_ += seconds; }

  bool semaphoreWait(Semaphore::Impl& s, std::optional<double> timeout) override {
    const double deadline = timeout ? now_ + *timeout : std::numeric_limits<double>::infinity();
    while (!semaphoreTryTake(s)) {
      if (!runOne(deadline)) {
        if (timeout) {
          // Work run while waiting may have slept past the deadline; time never goes back.
          if (now_ < deadline) now_ = deadline;
          return false;
        }
        fatal("semaphore wait can never be satisfied: nothing queued can signal it");
      }
    }
    return true;
  }

  void semaphoreSignal(Semaphore::Impl& s) override { semaphoreRelease(s); }

  bool isMainThread() override {
    const QueueState* q = innermostQueue();
    return q == nullptr || q->kind == Queue::Kind::main;
  }

  const QueueState* currentQueue() override { return innermostQueue(); }

  void runMainLoop() override { advance(0); }
  void stopMainLoop() override {}

  bool runNestedMainLoop(const std::function<bool()>& done, std::optional<double> seconds) override {
    NestedMainLoopScope nested;
    return advanceUntil([&done] { return done && done(); }, seconds.value_or(0));
  }

  // sim::VirtualClock
  void advance(double seconds) override {
    const double deadline = now_ + (seconds < 0 ? 0 : seconds);
    while (runOne(deadline)) {
    }
    if (now_ < deadline) now_ = deadline;
  }
  void runUntilIdle() override { advance(0); }
  bool advanceUntilIdle(double limit) override {
    const double deadline = now_ + limit;
    while (runOne(deadline)) {
    }
    return pending() == 0;
  }
  bool advanceUntil(const std::function<bool()>& done, double limit) override {
    const double deadline = now_ + std::max(limit, 0.0);
    while (!done()) {
      if (!runOne(deadline)) {
        if (now_ < deadline) now_ = deadline;
        return false;
      }
    }
    return true;
  }
  double time() const override { return now_; }
  std::size_t pending() const override { return items_.size(); }
  std::optional<double> nextDue() const override {
    if (items_.empty()) return std::nullopt;
    return items_.begin()->first.first;
  }

 private:
  bool busy(const QueueState* q) const {
    if (q->kind == Queue::Kind::concurrent) return false;
    return queueIsRunningOnThisThread(q);
  }

  // Runs the first runnable item due by `deadline`; false when there is none.
  bool runOne(double deadline) {
    for (auto it = items_.begin(); it != items_.end() && it->first.first <= deadline; ++it) {
      if (busy(it->second.queue.get())) continue;
      if (it->first.first > now_) now_ = it->first.first;
      DueTask item = take(it);
      run(item);
      return true;
    }
    return false;
  }

  using Key = std::pair<double, std::uint64_t>;  // due time, then submission

  // Takes an item out of the schedule.
  DueTask take(std::map<Key, DueTask>::iterator it) {
    auto lane = byQueue_.find(it->second.queue.get());
    lane->second.erase(it->first);
    if (lane->second.empty()) byQueue_.erase(lane);
    DueTask item = std::move(it->second);
    items_.erase(it);
    return item;
  }

  void run(DueTask& item) {
    CurrentQueueScope scope(item.queue.get());
    item.task();
  }

  double now_;
  std::uint64_t seq_ = 0;
  std::map<Key, DueTask> items_;
  // The keys of each queue's items, in order (a queue with none has no entry).
  // An item holds its queue, so a queue listed here is alive.
  std::unordered_map<const QueueState*, std::set<Key>> byQueue_;
};

VirtualExecutor* gVirtual = nullptr;

}  // namespace

std::unique_ptr<Executor> makeVirtualExecutor(double start) {
  auto e = std::make_unique<VirtualExecutor>(start);
  gVirtual = e.get();
  return e;
}

}  // namespace platform::core_detail

namespace platform::sim {

void useVirtualClock(double startSeconds) {
  core_detail::installExecutor(core_detail::makeVirtualExecutor(startSeconds));
}

void useRealClock() {
  core_detail::gVirtual = nullptr;
  core_detail::installExecutor(core_detail::makeRealExecutor());
}

bool isVirtualClock() { return core_detail::executor().isVirtual(); }

std::vector<std::string> queueThreads() { return core_detail::executor().queueThreads(); }

bool runNestedMainLoop(const std::function<bool()>& done, std::optional<double> seconds) {
  return core_detail::executor().runNestedMainLoop(done, seconds);
}

VirtualClock& virtualClock() {
  if (!core_detail::executor().isVirtual() || !core_detail::gVirtual)
    core_detail::fatal("the virtual clock is not in use");
  return *core_detail::gVirtual;
}

}  // namespace platform::sim

namespace platform::core_detail {

bool runDueWorkOnVirtualClock() {
  if (!sim::isVirtualClock()) return false;
  sim::virtualClock().advance(0);
  return true;
}

}  // namespace platform::core_detail
