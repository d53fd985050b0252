// Simulation side: choose the executor and drive the virtual clock.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::sim {

// Seconds since the reference date at which a fresh virtual clock starts
// (2026-12-14 00:00:00 UTC).
inline constexpr double kVirtualEpoch = 819504000.0;

class VirtualClock {
 public:
  virtual ~VirtualClock() = default;
  // Lets `seconds` pass, running everything that falls due, in order.
  virtual void advance(double seconds) = 0;
  // Runs everything due now.
  virtual void runUntilIdle() = 0;
  // Lets time pass until nothing is queued, at most `limit` seconds; true when idle.
  virtual bool advanceUntilIdle(double limit) = 0;
  // Lets time pass, one piece of due work at a time, until `done` answers true
  // (the clock then stands where the work that made it true ran) or `limit`
  // seconds have passed; true when `done` ended it.
  virtual bool advanceUntil(const std::function<bool()>& done, double limit) = 0;
  virtual double time() const = 0;
  virtual std::size_t pending() const = 0;
  virtual std::optional<double> nextDue() const = 0;
};

// Replaces the executor (anything queued on the old one is dropped).
void useVirtualClock(double startSeconds = kVirtualEpoch);
void useRealClock();
bool isVirtualClock();
// The labels of the queues whose own threads are running, sorted: the real
// executor starts a queue's thread when the queue is made and ends it once the
// queue is gone (no handle left and its work done); the virtual clock runs
// every queue on the one thread and names none.
std::vector<std::string> queueThreads();
VirtualClock& virtualClock();

// Asynchronous work on every queue with this label starts `seconds` later than
// asked (0 removes the latency), as a busy system service would take it.
void setQueueLatency(const std::string& label, double seconds);
void clearQueueLatencies();

// The person's side of a modal loop: runs main-queue work on the calling main
// thread, nested in whatever main-queue work is running there, until `done`
// answers true (when given) or `seconds` have passed (when given; on the
// virtual clock they pass as `advance` lets them). True when `done` ended it.
bool runNestedMainLoop(const std::function<bool()>& done, std::optional<double> seconds);

}  // namespace platform::sim
