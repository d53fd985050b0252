#include "platform/core/data_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <string_view>

#include "platform/core/detail/held_folder.h"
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

std::string_view textOf(const Data& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Writes `bytes` over the file at `path` in place, in its folder held open.
bool writeInPlace(const Data& bytes, const std::filesystem::path& path) {
  const auto folder = detail::Folder::open(path.parent_path(), detail::MakeFolders::no);
  return bool(detail::writeOver(folder, path.filename().string(), textOf(bytes)));
}

// Writes `bytes` to a file made new beside `target`, in its folder held
// open, which then takes the target's place (unless renames are to fail);
// false, and nothing left, when it cannot.
bool writeBeside(const Data& bytes, const std::filesystem::path& target, bool failRename) {
  const std::string name = target.filename().string();
  auto made = detail::NewFile::make(detail::Folder::open(target.parent_path(), detail::MakeFolders::no),
                                    name + ".orvane-write");
  return made && made->write(textOf(bytes)) && !failRename && made->replace(name);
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
  if (mode == WriteMode::direct) return writeInPlace(bytes, target);
  // The link a path's last part may be was followed inside the root; the
  // file beside the target is made new, never through a link at its name.
  return writeBeside(bytes, target, faults.failRenames);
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
  detail::setFileStepHook(std::move(hook));
}

}  // namespace sim
}  // namespace platform
