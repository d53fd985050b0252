#include "platform/core/dispatch.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/detail/executor.h"
#include "platform/core/detail/run_loop.h"
#include "platform/core/detail/fatal.h"

namespace platform {

struct Semaphore::Impl {
  std::mutex mutex;
  std::condition_variable cv;
  long count = 0;
};

namespace core_detail {
namespace {
std::mutex gExecutorMutex;
std::unique_ptr<Executor> gExecutor;
std::atomic<std::uint64_t> gQueueIds{1};
// The innermost entry of the calling thread's stack of running queues.
thread_local const QueueStackEntry* tQueueTop = nullptr;
// The queues alive now, so that an executor taking over (a fresh simulated
// Mac) starts the threads of queues made before it, as the queues the app
// keeps for its whole life are.
std::mutex gLiveQueuesMutex;
std::vector<std::weak_ptr<QueueState>> gLiveQueues;

void noteLiveQueue(const std::shared_ptr<QueueState>& q) {
  std::lock_guard lock(gLiveQueuesMutex);
  std::erase_if(gLiveQueues, [](const std::weak_ptr<QueueState>& w) { return w.expired(); });
  gLiveQueues.push_back(q);
}

// Tells `e` of every queue alive; called with gExecutorMutex held. Answers
// the queues it held on to meanwhile: the caller lets them go once it has
// released the lock, since a queue that goes tells the executor under it.
std::vector<std::shared_ptr<QueueState>> takeOverLiveQueues(Executor& e) {
  std::vector<std::shared_ptr<QueueState>> live;
  {
    std::lock_guard lock(gLiveQueuesMutex);
    for (const auto& w : gLiveQueues)
      if (auto q = w.lock()) live.push_back(std::move(q));
  }
  for (const auto& q : live) e.queueMade(q);
  return live;
}
}  // namespace

Executor& executor() {
  std::vector<std::shared_ptr<QueueState>> live;
  std::lock_guard lock(gExecutorMutex);
  if (!gExecutor) {
    gExecutor = makeRealExecutor();
    live = takeOverLiveQueues(*gExecutor);
  }
  return *gExecutor;
}

void installExecutor(std::unique_ptr<Executor> e) {
  // Run loops of the old executor stop, so that its threads can end.
  shutDownRunLoops();
  std::unique_ptr<Executor> old;
  {
    std::lock_guard lock(gExecutorMutex);
    old = std::move(gExecutor);
    gExecutor = std::move(e);
  }
  old.reset();  // joins the old executor's threads outside the lock
  // Queues the old executor alone kept alive are gone by now.
  std::vector<std::shared_ptr<QueueState>> live;
  std::lock_guard lock(gExecutorMutex);
  if (gExecutor) live = takeOverLiveQueues(*gExecutor);
}

// A queue went: its run loop is forgotten and the executor in use lets its thread end.
void queueGone(std::uint64_t id) {
  forgetRunLoop(id);
  std::lock_guard lock(gExecutorMutex);
  if (gExecutor) gExecutor->queueGone(id);
}

// A queue was made: the executor in use (if one is chosen yet) starts its thread.
void queueMade(const std::shared_ptr<QueueState>& q) {
  noteLiveQueue(q);
  std::lock_guard lock(gExecutorMutex);
  if (gExecutor) gExecutor->queueMade(q);
}

CurrentQueueScope::CurrentQueueScope(const QueueState* q) : entry_{q, tQueueTop} { tQueueTop = &entry_; }
CurrentQueueScope::~CurrentQueueScope() { tQueueTop = entry_.below; }
// A nested main loop is marked on the stack by an empty entry: the thread runs
// the main run loop there, not any queue's work.
NestedMainLoopScope::NestedMainLoopScope() : entry_{nullptr, tQueueTop} { tQueueTop = &entry_; }
NestedMainLoopScope::~NestedMainLoopScope() { tQueueTop = entry_.below; }
const QueueState* innermostQueue() { return tQueueTop ? tQueueTop->queue : nullptr; }
bool queueIsRunningOnThisThread(const QueueState* q) {
  for (const QueueStackEntry* entry = tQueueTop; entry; entry = entry->below) {
    if (entry->queue == q) return true;
    // Below a nested main loop the main queue's work waits for the loop.
    if (entry->queue == nullptr && q->kind == Queue::Kind::main) return false;
  }
  return false;
}

}  // namespace core_detail

core_detail::QueueState::~QueueState() { core_detail::queueGone(id); }

Queue makeQueue(std::string label, Queue::Kind kind) {
  auto state = std::make_shared<core_detail::QueueState>();
  state->label = std::move(label);
  state->kind = kind;
  state->id = core_detail::gQueueIds++;
  core_detail::queueMade(state);
  return Queue(state);
}

namespace {
// Latencies a test gave queues by label: their asynchronous work starts that much later.
std::mutex gLatencyMutex;
std::map<std::string, double>& latencies() {
  static std::map<std::string, double> m;
  return m;
}
double latencyOf(const core_detail::QueueState& q) {
  std::lock_guard lock(gLatencyMutex);
  auto it = latencies().find(q.label);
  return it == latencies().end() ? 0.0 : it->second;
}
}  // namespace

namespace sim {
void setQueueLatency(const std::string& label, double seconds) {
  std::lock_guard lock(gLatencyMutex);
  if (seconds > 0)
    latencies()[label] = seconds;
  else
    latencies().erase(label);
}
void clearQueueLatencies() {
  std::lock_guard lock(gLatencyMutex);
  latencies().clear();
}
}  // namespace sim

Queue core_detail::queueFromState(std::shared_ptr<core_detail::QueueState> state) { return Queue(std::move(state)); }

void Queue::async(std::function<void()> work) const {
  core_detail::executor().submit(state_, std::move(work), latencyOf(*state_), false);
}
void Queue::asyncAfter(double seconds, std::function<void()> work) const {
  core_detail::executor().submit(state_, std::move(work), (seconds < 0 ? 0 : seconds) + latencyOf(*state_), false);
}
void Queue::asyncBarrier(std::function<void()> work) const {
  core_detail::executor().submit(state_, std::move(work), latencyOf(*state_), true);
}
void Queue::sync(std::function<void()> work) const { core_detail::executor().sync(state_, std::move(work), false); }
void Queue::syncBarrier(std::function<void()> work) const {
  core_detail::executor().sync(state_, std::move(work), true);
}
const std::string& Queue::label() const { return state_->label; }
Queue::Kind Queue::kind() const { return state_->kind; }
bool Queue::isCurrent() const {
  if (state_->kind == Kind::main) return isMainThread();
  return core_detail::queueIsRunningOnThisThread(state_.get());
}

Queue mainQueue() {
  static Queue q = makeQueue("com.apple.main-thread", Queue::Kind::main);
  return q;
}

Queue makeSerialQueue(std::string label) { return makeQueue(std::move(label), Queue::Kind::serial); }

Queue globalQueue(QoS qos) {
  static std::mutex m;
  static std::map<QoS, Queue> queues;
  std::lock_guard lock(m);
  auto it = queues.find(qos);
  if (it != queues.end()) return it->second;
  static const char* names[] = {"com.apple.root.background-qos", "com.apple.root.utility-qos",
                                "com.apple.root.default-qos", "com.apple.root.user-initiated-qos",
                                "com.apple.root.user-interactive-qos"};
  Queue q = makeQueue(names[static_cast<int>(qos)], Queue::Kind::concurrent);
  queues.emplace(qos, q);
  return q;
}

bool isMainThread() { return core_detail::executor().isMainThread(); }

std::string currentQueueLabel() {
  if (auto* q = core_detail::executor().currentQueue()) return q->label;
  return isMainThread() ? mainQueue().label() : std::string("thread");
}

void sleepMicroseconds(std::uint64_t us) { core_detail::executor().sleep(static_cast<double>(us) / 1e6); }
void sleepMilliseconds(std::uint64_t ms) { core_detail::executor().sleep(static_cast<double>(ms) / 1e3); }
void sleepSeconds(double s) { core_detail::executor().sleep(s < 0 ? 0 : s); }

Semaphore::Semaphore(long initial) : impl_(std::make_unique<Impl>()) { impl_->count = initial; }
Semaphore::~Semaphore() = default;
bool Semaphore::wait(std::optional<double> timeout) { return core_detail::executor().semaphoreWait(*impl_, timeout); }
void Semaphore::signal() { core_detail::executor().semaphoreSignal(*impl_); }
long Semaphore::count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->count;
}

void runMainLoop() { core_detail::executor().runMainLoop(); }
void stopMainLoop() { core_detail::executor().stopMainLoop(); }

double secondsSinceReferenceDate() { return core_detail::executor().now(); }
double secondsSince1970() { return core_detail::executor().now() + kReferenceDateOffset; }

// Semaphore internals shared by both executors.
namespace core_detail {
bool semaphoreTryTake(Semaphore::Impl& s) {
  std::lock_guard lock(s.mutex);
  if (s.count > 0) {
    --s.count;
    return true;
  }
  return false;
}
bool semaphoreBlockingWait(Semaphore::Impl& s, std::optional<double> timeout) {
  std::unique_lock lock(s.mutex);
  auto ready = [&] { return s.count > 0; };
  if (timeout) {
    if (!s.cv.wait_for(lock, std::chrono::duration<double>(*timeout), ready)) return false;
  } else {
    s.cv.wait(lock, ready);
  }
  --s.count;
  return true;
}
void semaphoreRelease(Semaphore::Impl& s) {
  // Notified under the lock: the waiter may destroy the semaphore as soon as it
  // sees the count, which must not happen while this thread is still inside
  // the notification.
  std::lock_guard lock(s.mutex);
  ++s.count;
  s.cv.notify_one();
}
}  // namespace core_detail

}  // namespace platform
