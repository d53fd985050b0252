#include "platform/core/data_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>

#include "platform/core/detail/file_size_limit.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/paths.h"
#include "platform/sim/files.h"

namespace platform {
namespace {

struct Faults {
  std::mutex mutex;
  sim::FileFaults faults;
  Faults() {
    detail::registerResetHook("core.data_files", [this] {
      std::lock_guard lock(mutex);
      faults = {};
    });
  }
};

Faults& dataFileFaults() {
  static Faults f;
  return f;
}

bool writeBytes(const Data& bytes, const std::filesystem::path& path) {
  detail::failWritesBeyondTheFileSizeLimit();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

std::optional<Data> dataFromFile(const std::string& macPath, std::size_t maxBytes) {
  if (sim::fileFaults().failReads) return std::nullopt;
  const auto path = resolvedHostPath(macPath);
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  // Read in pieces up to one byte past the bound: a file that changes size
  // while it is read is judged by what it holds, never by what it said.
  Data bytes;
  char piece[65536];
  while (in && bytes.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof piece, maxBytes - bytes.size() + 1);
    in.read(piece, static_cast<std::streamsize>(want));
    bytes.insert(bytes.end(), piece, piece + in.gcount());
  }
  if (in.bad() || bytes.size() > maxBytes) return std::nullopt;
  return bytes;
}

std::optional<Data> dataFromFile(const std::string& macPath) {
  return dataFromFile(macPath, std::numeric_limits<std::size_t>::max() - 1);
}

bool writeDataToFile(const Data& bytes, const std::string& macPath, WriteMode mode) {
  const auto faults = sim::fileFaults();
  if (faults.failWrites) return false;
  const auto resolved = resolvedHostPath(macPath);
  if (!resolved) return false;
  const std::filesystem::path& target = *resolved;
  if (mode == WriteMode::direct) return writeBytes(bytes, target);
  const std::filesystem::path temporary = target.string() + ".orvane-write";
  std::error_code ec;
  if (!writeBytes(bytes, temporary)) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  if (faults.failRenames) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return false;
  }
  return true;
}

namespace sim {

void setFileFaults(const FileFaults& faults) {
  std::lock_guard lock(dataFileFaults().mutex);
  dataFileFaults().faults = faults;
}

FileFaults fileFaults() {
  std::lock_guard lock(dataFileFaults().mutex);
  return dataFileFaults().faults;
}

}  // namespace sim
}  // namespace platform
