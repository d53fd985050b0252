#include "platform/core/run_loop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/core/detail/executor.h"
#include "platform/core/detail/fatal.h"
#include "platform/core/detail/run_loop.h"

namespace platform {

struct RunLoopSource::State {
  std::atomic<bool> valid{true};
  std::mutex mutex;
  std::weak_ptr<RunLoop::State> loop;
};

struct RunLoop::State {
  std::mutex mutex;
  std::condition_variable cv;
  std::string label;
  bool main = false;
  // The queue the loop serves. The loop does not keep it alive: a loop runs
  // inside work of its queue, which does; when the queue goes, so does its loop.
  std::weak_ptr<core_detail::QueueState> queue;
  // On the virtual executor `run` returns at once and the loop goes on serving
  // through tasks of its queue: the loop keeps its queue while it runs.
  std::shared_ptr<core_detail::QueueState> keptQueue;
  bool running = false;
  bool stopRequested = false;
  bool shutDown = false;
  std::deque<std::function<void()>> performed;  // waiting for a wake-up or the next turn
  std::deque<std::function<void()>> ready;      // work the loop takes next (real executor)
  std::vector<std::shared_ptr<RunLoopSource::State>> sources;

  bool isMain() const { return main; }
  bool hasValidSourceLocked() const {
    for (auto& s : sources)
      if (s->valid) return true;
    return false;
  }
};

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::uint64_t, std::shared_ptr<RunLoop::State>> byQueue;
  std::shared_ptr<RunLoop::State> main;
};

// Never destroyed: executors stop run loops during static destruction too.
Registry& registry() {
  static auto* r = new Registry;
  return *r;
}

thread_local std::shared_ptr<RunLoop::State> tThreadLoop;

std::shared_ptr<RunLoop::State> mainState() {
  std::lock_guard lock(registry().mutex);
  if (!registry().main) {
    registry().main = std::make_shared<RunLoop::State>();
    registry().main->label = mainQueue().label();
    registry().main->main = true;
  }
  return registry().main;
}

bool isVirtual() { return core_detail::executor().isVirtual(); }

// Hands work to the loop's queue as a task (virtual executor); the task does
// nothing when the loop stopped meanwhile.
void submitAsTask(const std::shared_ptr<RunLoop::State>& loop, std::function<void()> work,
                  std::shared_ptr<RunLoopSource::State> source = nullptr) {
  auto queue = loop->queue.lock();
  if (!queue) return;
  std::weak_ptr<RunLoop::State> weak = loop;
  core_detail::queueFromState(std::move(queue)).async([weak, source, work = std::move(work)] {
    auto l = weak.lock();
    if (!l) return;
    {
      std::lock_guard lock(l->mutex);
      if (!l->running || l->shutDown) return;
    }
    if (source && !source->valid) return;
    work();
  });
}

}  // namespace

RunLoopSource::RunLoopSource() : state_(std::make_shared<State>()) {}
RunLoopSource::~RunLoopSource() = default;

void RunLoopSource::invalidate() {
  state_->valid = false;
  std::shared_ptr<RunLoop::State> loop;
  {
    std::lock_guard lock(state_->mutex);
    loop = state_->loop.lock();
    state_->loop.reset();
  }
  if (!loop) return;
  {
    std::lock_guard lock(loop->mutex);
    std::erase(loop->sources, state_);
  }
  loop->cv.notify_all();
}

bool RunLoopSource::isValid() const { return state_->valid; }

std::shared_ptr<RunLoop> RunLoop::main() { return std::make_shared<RunLoop>(mainState()); }

std::shared_ptr<RunLoop> RunLoop::current() {
  const core_detail::QueueState* q = core_detail::executor().currentQueue();
  if (isMainThread() && (q == nullptr || q->kind == Queue::Kind::main)) return main();
  if (q && q->kind == Queue::Kind::serial) {
    // The running queue's state: alive while its work runs, as the caller's does.
    const std::shared_ptr<core_detail::QueueState> running = core_detail::queueFromState(q).state();
    std::lock_guard lock(registry().mutex);
    auto& slot = registry().byQueue[q->id];
    if (!slot) {
      slot = std::make_shared<State>();
      slot->label = q->label;
      slot->queue = running;
    }
    return std::make_shared<RunLoop>(slot);
  }
  // A thread that is no serial queue's (real executor only) has a loop of its
  // own, bound to the concurrent queue running the caller, if any.
  if (!tThreadLoop) {
    tThreadLoop = std::make_shared<State>();
    tThreadLoop->label = q ? q->label : std::string("thread");
    if (q) tThreadLoop->queue = core_detail::queueFromState(q).state();
  }
  return std::make_shared<RunLoop>(tThreadLoop);
}

void RunLoop::addSource(const std::shared_ptr<RunLoopSource>& source) {
  if (!source || !source->isValid()) return;
  auto s = source->state();
  {
    std::lock_guard lock(s->mutex);
    if (auto old = s->loop.lock(); old && old != state_) {
      std::lock_guard l(old->mutex);
      std::erase(old->sources, s);
    }
    s->loop = state_;
  }
  std::lock_guard lock(state_->mutex);
  if (std::find(state_->sources.begin(), state_->sources.end(), s) == state_->sources.end())
    state_->sources.push_back(s);
}

void RunLoop::removeSource(const std::shared_ptr<RunLoopSource>& source) {
  if (!source) return;
  auto s = source->state();
  {
    std::lock_guard lock(s->mutex);
    if (s->loop.lock() == state_) s->loop.reset();
  }
  {
    std::lock_guard lock(state_->mutex);
    std::erase(state_->sources, s);
  }
  state_->cv.notify_all();
}

bool RunLoop::containsSource(const std::shared_ptr<RunLoopSource>& source) const {
  if (!source) return false;
  std::lock_guard lock(state_->mutex);
  return std::find(state_->sources.begin(), state_->sources.end(), source->state()) != state_->sources.end();
}

void RunLoop::run() {
  if (state_->isMain()) {
    runMainLoop();
    return;
  }
  if (auto queue = state_->queue.lock(); !queue || !core_detail::queueFromState(std::move(queue)).isCurrent())
    core_detail::fatal("run loop of \"" + state_->label + "\" run from another queue");
  std::unique_lock lock(state_->mutex);
  if (state_->shutDown || state_->stopRequested) {
    state_->stopRequested = false;
    return;
  }
  if (!state_->hasValidSourceLocked() && state_->performed.empty()) return;
  state_->running = true;
  if (isVirtual()) {
    // The loop's work becomes tasks of its queue from now on; what was
    // performed before the loop ran goes first.
    state_->keptQueue = state_->queue.lock();
    auto performed = std::move(state_->performed);
    state_->performed.clear();
    lock.unlock();
    for (auto& block : performed) submitAsTask(state_, std::move(block));
    return;
  }
  for (auto& block : state_->performed) state_->ready.push_back(std::move(block));
  state_->performed.clear();
  while (!state_->stopRequested && !state_->shutDown) {
    if (state_->ready.empty()) {
      if (!state_->hasValidSourceLocked()) break;
      state_->cv.wait(lock);
      continue;
    }
    auto work = std::move(state_->ready.front());
    state_->ready.pop_front();
    lock.unlock();
    work();
    work = nullptr;
    lock.lock();
  }
  state_->running = false;
  state_->stopRequested = false;
  state_->ready.clear();
}

void RunLoop::stop() {
  if (state_->isMain()) {
    stopMainLoop();
    return;
  }
  std::shared_ptr<core_detail::QueueState> released;  // let go outside the lock: the queue may go with it
  {
    std::lock_guard lock(state_->mutex);
    if (isVirtual() && state_->running) {
      state_->running = false;
      released = std::move(state_->keptQueue);
    } else {
      state_->stopRequested = true;
    }
  }
  state_->cv.notify_all();
}

void RunLoop::performBlock(std::function<void()> block) {
  if (!block) return;
  if (state_->isMain()) {
    std::lock_guard lock(state_->mutex);
    state_->performed.push_back(std::move(block));
    return;
  }
  std::lock_guard lock(state_->mutex);
  state_->performed.push_back(std::move(block));
}

void RunLoop::wakeUp() {
  std::deque<std::function<void()>> blocks;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->isMain()) {
      blocks = std::move(state_->performed);
      state_->performed.clear();
    } else if (state_->running) {
      if (isVirtual()) {
        blocks = std::move(state_->performed);
        state_->performed.clear();
      } else {
        for (auto& b : state_->performed) state_->ready.push_back(std::move(b));
        state_->performed.clear();
      }
    }
  }
  if (state_->isMain()) {
    for (auto& b : blocks) mainQueue().async(std::move(b));
    return;
  }
  for (auto& b : blocks) submitAsTask(state_, std::move(b));
  state_->cv.notify_all();
}

bool RunLoop::isRunning() const {
  if (state_->isMain()) return true;
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

const std::string& RunLoop::queueLabel() const { return state_->label; }

namespace core_detail {

bool performOnSource(const RunLoopSource& source, std::function<void()> work) {
  auto s = source.state();
  if (!s->valid) return false;
  std::shared_ptr<RunLoop::State> loop;
  {
    std::lock_guard lock(s->mutex);
    loop = s->loop.lock();
  }
  if (!loop) return false;
  if (loop->isMain()) {
    mainQueue().async([s, work = std::move(work)] {
      if (s->valid) work();
    });
    return true;
  }
  {
    std::lock_guard lock(loop->mutex);
    if (!loop->running || loop->shutDown) return false;
    if (!isVirtual()) {
      loop->ready.push_back([s, work = std::move(work)] {
        if (s->valid) work();
      });
      loop->cv.notify_all();
      return true;
    }
  }
  submitAsTask(loop, std::move(work), s);
  return true;
}

std::optional<std::string> runningLoopLabel(const RunLoopSource& source) {
  auto s = source.state();
  if (!s->valid) return std::nullopt;
  std::shared_ptr<RunLoop::State> loop;
  {
    std::lock_guard lock(s->mutex);
    loop = s->loop.lock();
  }
  if (!loop) return std::nullopt;
  if (loop->isMain()) return loop->label;
  std::lock_guard lock(loop->mutex);
  if (!loop->running) return std::nullopt;
  return loop->label;
}

void forgetRunLoop(std::uint64_t queueId) {
  std::shared_ptr<RunLoop::State> loop;
  {
    std::lock_guard lock(registry().mutex);
    auto it = registry().byQueue.find(queueId);
    if (it == registry().byQueue.end()) return;
    loop = std::move(it->second);
    registry().byQueue.erase(it);
  }
  // Whoever still holds the loop finds it stopped for good; the blocks it
  // held go outside its lock.
  std::deque<std::function<void()>> performed, ready;
  {
    std::lock_guard lock(loop->mutex);
    loop->shutDown = true;
    loop->running = false;
    performed.swap(loop->performed);
    ready.swap(loop->ready);
  }
  loop->cv.notify_all();
}

void shutDownRunLoops() {
  std::map<std::uint64_t, std::shared_ptr<RunLoop::State>> loops;
  {
    std::lock_guard lock(registry().mutex);
    loops.swap(registry().byQueue);
    registry().main.reset();
  }
  for (auto& [id, loop] : loops) {
    std::shared_ptr<QueueState> released;  // let go outside the lock: the queue may go with it
    {
      std::lock_guard lock(loop->mutex);
      loop->shutDown = true;
      loop->running = false;
      released = std::move(loop->keptQueue);
    }
    loop->cv.notify_all();
  }
}

}  // namespace core_detail
}  // namespace platform
