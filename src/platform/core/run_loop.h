// Run-loop stand-in (CFRunLoop): the run loop of the queue whose work calls it,
// its sources, performed blocks and wake-ups. On the real executor `run` blocks
// the queue's thread and serves the loop until `stop`; on the virtual executor
// `run` marks the loop running and returns, and everything the loop would serve
// becomes a task of its queue. Shutting the executor down stops every run loop.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

class RunLoop;

// A source that delivers work to the run loops it was added to (a port source:
// the event tap's, for one). Invalidating it removes it from every loop.
class RunLoopSource : public std::enable_shared_from_this<RunLoopSource> {
 public:
  RunLoopSource();
  ~RunLoopSource();
  RunLoopSource(const RunLoopSource&) = delete;
  RunLoopSource& operator=(const RunLoopSource&) = delete;

  void invalidate();
  bool isValid() const;

  struct State;
  std::shared_ptr<State> state() const { return state_; }

 private:
  std::shared_ptr<State> state_;
};

class RunLoop : public std::enable_shared_from_this<RunLoop> {
 public:
  // The run loop of the calling code: the main run loop on the main thread,
  // otherwise the loop bound to the serial queue running the caller.
  static std::shared_ptr<RunLoop> current();
  static std::shared_ptr<RunLoop> main();

  // Adds the source in the common modes (a source is served by one loop at a time).
  void addSource(const std::shared_ptr<RunLoopSource>& source);
  void removeSource(const std::shared_ptr<RunLoopSource>& source);
  bool containsSource(const std::shared_ptr<RunLoopSource>& source) const;

  // Serves the loop until `stop` (or until it has no valid source left); a
  // `stop` that came before `run` makes it return at once. Must be called from
  // the loop's own queue.
  void run();
  void stop();
  // Queues a block for the loop's next turn; `wakeUp` makes the loop take it.
  void performBlock(std::function<void()> block);
  void wakeUp();

  bool isRunning() const;
  // The label of the queue the loop is bound to.
  const std::string& queueLabel() const;

  struct State;
  explicit RunLoop(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

}  // namespace platform
