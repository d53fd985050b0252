// The threads of this process, as the kernel lists them, for the tests that
// check that queue threads end.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <thread>

namespace orvane_test {

// How many threads the process has now (the entries of /proc/self/task).
inline std::size_t threadCount() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Polls `condition` until it holds or `seconds` have passed; answers whether it held.
// Threads end on their own after their queue goes, so a test looks until they have.
inline bool eventually(const std::function<bool()>& condition, double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace orvane_test
