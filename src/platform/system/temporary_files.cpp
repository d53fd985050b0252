/*
 * Supplies the simulated temporary folder and random UUID strings from one mutex-guarded
 * UUIDSource. temporaryDirectory returns the built-in path unless a sim override is set, and asks
 * for the folder to be made under the simulated root on every call. newUUIDString draws two 64-bit
 * values from a Mersenne Twister seeded from random_device, which seedUUIDs can reseed for
 * repeatable output.
 */
#include "platform/system/temporary_files.h"

#include <cstdio>
#include <mutex>
#include <random>

#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

constexpr char kTemporaryDirectory[] = "/private/var/folders/zz/orvane/T/";

struct UUIDSource {
  std::mutex mutex;
  std::mt19937_64 engine{std::random_device{}()};
  std::optional<std::string> temporaryDirectory;
  UUIDSource() {
    core_detail::registerResetHook("system.uuids", [this] {
      std::lock_guard lock(mutex);
      // Reset reseeds from random_device, so UUIDs differ between runs unless seedUUIDs is called
      // afterwards; it also drops the folder override.
      engine.seed(std::random_device{}());
      temporaryDirectory.reset();
    });
  }
};

UUIDSource& source() {
  static UUIDSource s;
  return s;
}

}  // namespace

std::string temporaryDirectory() {
  std::string folder = kTemporaryDirectory;
  {
    std::lock_guard lock(source().mutex);
    if (source().temporaryDirectory) folder = *source().temporaryDirectory;
  }
  // Made from the home held, one folder at a time, never through a link.
  (void)core_detail::folderInRoot(folder, core_detail::MakeFolders::yes);
  // The result of making the folder is ignored, and the path is returned either way.
  return folder;
}

std::string newUUIDString() {
  std::uint64_t hi, lo;
  {
    std::lock_guard lock(source().mutex);
    // Both draws happen under one lock, so concurrent callers never get interleaved halves.
    hi = source().engine();
    lo = source().engine();
  }
  // Clearing bits 12 to 15 of hi and setting 4 there makes the third group start with 4. The next
  // mask keeps the top two bits of lo at binary 10, so the fourth group starts with 8, 9, A or B.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
  char buf[40];
  // hi splits into 8, 4 and 4 digits, and lo into its top 4 and low 12. The 36 characters plus the
  // terminator fit in 40.
  std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

namespace sim {

void setTemporaryDirectory(std::optional<std::string> macPath) {
  std::lock_guard lock(source().mutex);
  source().temporaryDirectory = std::move(macPath);
}

void seedUUIDs(std::uint64_t seed) {
  std::lock_guard lock(source().mutex);
  source().engine.seed(seed);
}

}  // namespace sim
}  // namespace platform
