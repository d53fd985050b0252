// What the benchmarks that run the app share: a fresh home folder, a fresh
// Mac on the virtual clock with nothing left of an app launched before, the
// log read back, and the heap the process holds.
#pragma once

#include <malloc.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "platform/sim/log.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/temporary_folder.h"

// GCC says a sanitizer is on with a macro, clang through __has_feature. The
// address and thread sanitizers bring their own allocator, which mallinfo2
// does not see: the heap is read from the sanitizer's count instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ORVANE_BENCH_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ORVANE_BENCH_SANITIZER_HEAP 1
#endif
#endif

#if defined(ORVANE_BENCH_SANITIZER_HEAP)
// The sanitizer's allocator keeps its own count (its runtime provides this).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace orvane_bench {

// An empty folder of that name under the temporary folder.
inline std::filesystem::path freshHome(const std::string& name) {
  auto p = platform::sim::processFolder(name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// A fresh Mac on the virtual clock booted from `description`, with its home
// at `home` and nothing left of an app launched before; refused, saying why,
// when it refuses the description.
inline platform::Result<void> bootFresh(const platform::machine::MachineDescription& description,
                                        const std::filesystem::path& home) {
  orvane::tearDownApplication();
  platform::sim::freshMachine({home, true});
  return platform::sim::bootMachine(description);
}

// Whether the simulated Mac runs on the virtual clock (one thread) or on real threads.
enum class Threads { virtualClock, real };

// A fresh Mac booted from machines/default.json, with its home at `home`
// (emptied first) and nothing left of an app launched before; refused,
// saying why, when it does not boot.
inline platform::Result<void> bootDefaultMachine(const std::filesystem::path& home, Threads threads) {
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  orvane::tearDownApplication();
  platform::sim::freshMachine({home, threads == Threads::virtualClock});
  const auto machine =
      platform::sim::loadMachineDescription(std::string(ORVANE_SOURCE_DIR) + "/machines/default.json");
  if (!machine) return platform::failure(machine.error());
  return platform::sim::bootMachine(*machine);
}

// Whether a message logged since `mark` contains `text`.
inline bool logged(std::size_t mark, const std::string& text) {
  for (const auto& m : platform::sim::logSince(mark))
    if (m.find(text) != std::string::npos) return true;
  return false;
}

// Bytes of heap in use by the whole process now.
inline double heapInUse() {
#if defined(ORVANE_BENCH_SANITIZER_HEAP)
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks) + static_cast<double>(info.hblkhd);
#endif
}

}  // namespace orvane_bench
