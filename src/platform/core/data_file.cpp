#include "platform/core/data_file.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/detail/held_folder.h"
#include "platform/core/detail/store_file.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/log_sink.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/core/paths.h"
#include "platform/sim/files.h"

namespace platform {
namespace {

struct Faults {
  std::mutex mutex;
  sim::FileFaults faults;
  Faults() {
    core_detail::registerResetHook("core.data_files", [this] {
      std::lock_guard lock(mutex);
      faults = {};
    });
  }
};

Faults& dataFileFaults() {
  static Faults f;
  return f;
}

std::string_view textOf(const Data& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes `bytes` to the file at `place`: a file made new beside it, which
// then takes its place (unless renames are to fail), so that a write that
// fails leaves what was there whole and nothing beside it. Done, or why not.
Result<void> writeBeside(const Data& bytes, const core_detail::Place& place, bool failRename) {
  if (!failRename) return core_detail::replaceWhole(place.folder, place.name, textOf(bytes));
  // The last step fails: the file beside is made and written, then let go of.
  auto made = core_detail::NewFile::make(place.folder.again(), place.name + ".orvane-write");
  if (!made) return failure(std::move(made).error());
  if (auto written = made->write(textOf(bytes)); !written) return written;
  return failure("cannot replace " + place.path().string() + ": the simulated Mac refused the rename");
}

}  // namespace

std::optional<Data> dataFromFile(const std::string& macPath, std::size_t maxBytes) {
  if (sim::fileFaults().failReads) return std::nullopt;
  const auto reached = core_detail::reachInRoot(macPath, FinalLink::follow, core_detail::MakeFolders::no);
  if (!reached || !reached->place.folder) return std::nullopt;
  const core_detail::Place& place = reached->place;
  // Opened in its folder held open, never through a link, and only a regular file.
  const core_detail::Descriptor fd(
      ::openat(place.folder.fd(), place.name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  // Read in pieces up to one byte past the bound: a file that changes size
  // while it is read is judged by what it holds, never by what it said.
  Data bytes;
  char piece[65536];
  while (bytes.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof piece, maxBytes - bytes.size() + 1);
    const ssize_t n = ::read(fd.get(), piece, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    bytes.insert(bytes.end(), piece, piece + n);
  }
  if (bytes.size() > maxBytes) return std::nullopt;
  return bytes;
}

std::optional<Data> dataFromFile(const std::string& macPath) {
  return dataFromFile(macPath, std::numeric_limits<std::size_t>::max() - 1);
}

bool writeDataToFile(const Data& bytes, const std::string& macPath, WriteMode mode) {
  const auto faults = sim::fileFaults();
  if (faults.failWrites) return false;
  // The link a path's last part may be is followed inside the root; the file
  // beside the target is made new, never through a link at its name. Written
  // in place or atomically alike: a file is never emptied before it is written.
  const auto reached = core_detail::reachInRoot(macPath, FinalLink::follow, core_detail::MakeFolders::no);
  auto written = reached ? writeBeside(bytes, reached->place, faults.failRenames && mode == WriteMode::atomically)
                         : failure(reached.error().why());
  if (written) return true;
  logInfo("File " + macPath + " could not be written: " + written.error());
  return false;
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

void setFileStepHook(std::function<void(FileStep, const std::filesystem::path&)> hook) {
  core_detail::setFileStepHook(std::move(hook));
}

void setRenameFlagsUnsupported(bool unsupported) { core_detail::setRenameFlagsUnsupported(unsupported); }

void setStoreChangeAge(double seconds) { core_detail::setChangeAge(seconds); }

}  // namespace sim
}  // namespace platform
