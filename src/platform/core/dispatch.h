// Dispatch stand-in: the main queue, serial queues, global concurrent queues,
// delayed work, semaphores and blocking sleeps. The same calls run on either
// executor: the real one (threads and the wall clock) or the virtual one (one
// thread, a virtual clock, a deterministic scheduler); see sim/executor.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Queue;
namespace core_detail {
struct QueueState;
Queue queueFromState(std::shared_ptr<QueueState> state);
}  // namespace core_detail

// Quality of service of a global concurrent queue.
enum class QoS { background, utility, defaultQoS, userInitiated, userInteractive };

// A handle on a dispatch queue. Copies refer to the same queue.
class Queue {
 public:
  enum class Kind { main, serial, concurrent };

  // Runs `work` on the queue as soon as it is free; returns at once.
  void async(std::function<void()> work) const;
  // Runs `work` on the queue no earlier than `seconds` from now.
  void asyncAfter(double seconds, std::function<void()> work) const;
  // Runs `work` after everything queued before it has finished and before
  // anything queued after it starts; returns at once.
  void asyncBarrier(std::function<void()> work) const;
  // Runs `work` on the queue and waits for it. Calling it for the serial queue
  // that is already running the caller is a deadlock and is reported as one.
  void sync(std::function<void()> work) const;
  // The synchronous barrier form of sync.
  void syncBarrier(std::function<void()> work) const;

  const std::string& label() const;
  Kind kind() const;
  // True when the calling code runs on this queue.
  bool isCurrent() const;

  bool operator==(const Queue& other) const { return state_ == other.state_; }
  const std::shared_ptr<core_detail::QueueState>& state() const { return state_; }

 private:
  friend Queue makeQueue(std::string label, Queue::Kind kind);
  friend Queue core_detail::queueFromState(std::shared_ptr<core_detail::QueueState> state);
  explicit Queue(std::shared_ptr<core_detail::QueueState> state) : state_(std::move(state)) {}
  std::shared_ptr<core_detail::QueueState> state_;
};

// The queue whose work runs on the main thread's run loop.
Queue mainQueue();
// A new serial queue with this label (one task at a time, first in first out).
Queue makeSerialQueue(std::string label);
// The global concurrent queue of a quality of service.
Queue globalQueue(QoS qos);

// True when the caller runs on the main thread (on the main queue).
bool isMainThread();
// The label of the queue running the caller ("com.apple.main-thread" on the main thread).
std::string currentQueueLabel();

// Blocking sleeps of the calling thread (on the virtual clock they advance it).
void sleepMicroseconds(std::uint64_t microseconds);
void sleepMilliseconds(std::uint64_t milliseconds);
void sleepSeconds(double seconds);

// A counting semaphore.
class Semaphore {
 public:
  explicit Semaphore(long initial);
  ~Semaphore();
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;
  // Waits until the count is positive and takes one; false when `timeoutSeconds`
  // passed first.
  bool wait(std::optional<double> timeoutSeconds = std::nullopt);
  void signal();
  long count() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs the main run loop on the calling thread (which becomes the main thread)
// until stopMainLoop() is called. Only meaningful with the real executor; on the
// virtual clock it runs what is due and returns.
void runMainLoop();
void stopMainLoop();

}  // namespace platform
