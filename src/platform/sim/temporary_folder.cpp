/*
 * Makes named folders for simulation programs and removes them when their owner ends. Each
 * TemporaryFolder names its folder from the program name and process id, picks /dev/shm or the
 * host temporary folder, empties any leftover and creates the folder. Its destructor removes the
 * folder. processFolder keeps one TemporaryFolder per name in a mutex-guarded, process-wide map.
 */
#include "platform/sim/temporary_folder.h"

#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace platform::sim {
namespace {

std::string folderName(const std::string& name, TemporaryFolder::Naming naming) {
  // For name "home" in process 4321 this gives "home-4321".
  std::string folder = name + "-" + std::to_string(::getpid());
  if (naming == TemporaryFolder::Naming::onePerObject) {
    static std::atomic<int> counter{0};
    std::random_device random;
    // The count keeps two objects of one process apart even if the random numbers repeat: the
    // first is "home-4321-0-" followed by the random number.
    folder += "-" + std::to_string(counter++) + "-" + std::to_string(random());
  }
  return folder;
}

std::filesystem::path baseFolder(TemporaryFolder::Storage storage) {
  std::error_code ec;
  const std::filesystem::path memory = "/dev/shm";
  // The memory storage falls back to the temporary folder when /dev/shm is not a directory; the
  // error code swallows a failing check.
  if (storage == TemporaryFolder::Storage::memory && std::filesystem::is_directory(memory, ec)) return memory;
  return std::filesystem::temp_directory_path();
}

// The folders the process has named, removed when it ends (with the map, a
// static object of the process).
struct ProcessFolders {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<TemporaryFolder>> byName;
};

ProcessFolders& processFolders() {
  // A function-local static, destroyed at process exit, whose unique_ptrs then remove every folder
  // named.
  static ProcessFolders folders;
  return folders;
}

}  // namespace

TemporaryFolder::TemporaryFolder(const std::string& name, Naming naming, Storage storage)
    : path_(baseFolder(storage) / folderName(name, naming)) {
  std::error_code ignored;
  // This empties a folder that an earlier process with the same id left behind; create_directories
  // below throws when it fails.
  std::filesystem::remove_all(path_, ignored);
  std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path processFolder(const std::string& name, TemporaryFolder::Storage storage) {
  auto& folders = processFolders();
  std::lock_guard lock(folders.mutex);
  // For a new name, operator[] inserts a null pointer, so the folder is made only once; the lock
  // keeps two first calls from both making it.
  auto& folder = folders.byName[name];
  if (!folder) folder = std::make_unique<TemporaryFolder>(name, TemporaryFolder::Naming::onePerProcess, storage);
  return folder->path();
}

}  // namespace platform::sim
