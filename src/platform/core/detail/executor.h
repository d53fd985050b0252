// Internal to the platform: the scheduler behind dispatch. Two implementations:
// RealExecutor (threads, wall clock) and VirtualExecutor (one thread, virtual clock).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dispatch.h"

namespace platform::core_detail {

// A queue lives while a handle refers to it or work queued on it waits or
// runs (each queued task holds it, as a dispatched block holds its queue).
// When it goes, its thread (real executor) ends and its run loop is forgotten.
struct QueueState : std::enable_shared_from_this<QueueState> {
  std::string label;
  Queue::Kind kind;
  std::uint64_t id;
  ~QueueState();
};

// A handle on the queue a state belongs to (internal: the run loop of a queue keeps one).
Queue queueFromState(std::shared_ptr<QueueState> state);

// The handle of a running queue's state.
inline Queue queueFromState(const QueueState* q) {
  return queueFromState(std::const_pointer_cast<QueueState>(q->shared_from_this()));
}

using Task = std::function<void()>;

class Executor {
 public:
  virtual ~Executor() = default;
  virtual bool isVirtual() const = 0;
  virtual double now() = 0;  // seconds since the reference date
  virtual void submit(const std::shared_ptr<QueueState>& q, Task task, double delay, bool barrier) = 0;
  virtual void sync(const std::shared_ptr<QueueState>& q, Task task, bool barrier) = 0;
  virtual void sleep(double seconds) = 0;
  virtual bool semaphoreWait(Semaphore::Impl& s, std::optional<double> timeout) = 0;
  virtual void semaphoreSignal(Semaphore::Impl& s) = 0;
  virtual bool isMainThread() = 0;
  virtual const QueueState* currentQueue() = 0;
  virtual void runMainLoop() = 0;
  virtual void stopMainLoop() = 0;
  // A run loop nested in the main-queue work that calls it (a modal loop): runs
  // main-queue work on the calling main thread until `done` answers true (when
  // given) or `seconds` have passed (when given). True when `done` ended it.
  virtual bool runNestedMainLoop(const std::function<bool()>& done, std::optional<double> seconds) = 0;
  // A queue exists: made now, or alive when this executor took over. The real
  // executor starts its thread here, so that the queue's first task does not
  // pay for a thread on the caller's time; the virtual one has nothing to start.
  virtual void queueMade(const std::shared_ptr<QueueState>&) {}
  // The queue with this id is gone: nothing refers to it and no work of it is
  // left. The real executor lets its thread end (never joining it from the
  // queue's own thread, which may be the one that let the queue go).
  virtual void queueGone(std::uint64_t) {}
  // The labels of the queues whose own threads run now (none on the virtual clock).
  virtual std::vector<std::string> queueThreads() { return {}; }
};

// The executor in use. Created on first use (real, unless a test chose the
// virtual one through sim/executor.h).
Executor& executor();
void installExecutor(std::unique_ptr<Executor> e);
std::unique_ptr<Executor> makeRealExecutor();
std::unique_ptr<Executor> makeVirtualExecutor(double startSeconds);
// On the virtual clock, runs everything due now (the clock's advance(0)) and
// answers true; on the real executor runs nothing and answers false.
bool runDueWorkOnVirtualClock();

// One entry of the stack of queues running on the calling thread. The stack is
// linked through the scopes that push its entries, on the thread's own stack,
// so it holds no storage that ends with the thread: work run while the
// process exits (after the thread's own storage has gone) still finds it.
struct QueueStackEntry {
  const QueueState* queue = nullptr;  // none: a nested main loop
  const QueueStackEntry* below = nullptr;
};

// The stack of queues running on the calling thread (innermost last).
struct CurrentQueueScope {
  explicit CurrentQueueScope(const QueueState* q);
  ~CurrentQueueScope();
  CurrentQueueScope(const CurrentQueueScope&) = delete;
  CurrentQueueScope& operator=(const CurrentQueueScope&) = delete;

 private:
  QueueStackEntry entry_;
};
const QueueState* innermostQueue();
bool queueIsRunningOnThisThread(const QueueState* q);

// While alive, the main queue counts as free on this thread even when it runs
// the caller: a modal loop nested in main-queue work runs further main-queue
// work, as AppKit's does. Other queues running the caller stay busy.
struct NestedMainLoopScope {
  NestedMainLoopScope();
  ~NestedMainLoopScope();
  NestedMainLoopScope(const NestedMainLoopScope&) = delete;
  NestedMainLoopScope& operator=(const NestedMainLoopScope&) = delete;

 private:
  QueueStackEntry entry_;
};

}  // namespace platform::core_detail
