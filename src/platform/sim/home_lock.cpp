// One home is one Mac at a time: a run holds its home with a lock on a file
// in it (the kernel's, on an open file, so that a process that ends, killed
// or not, holds nothing), and the file names the run for a second one that
// finds the home held.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/sim/reset.h"

namespace platform::sim {
namespace {

constexpr const char* kLockFile = "run.lock";

// The home this process holds, and the open file that holds it.
struct Held {
  std::mutex mutex;
  std::filesystem::path home;
  int fd = -1;
};

Held& held() {
  static Held h;
  return h;
}

// Whether `fd` is still the file at `path` (the home was not removed and made again).
bool sameFile(int fd, const std::filesystem::path& path) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

// What the holder wrote of itself: "process N, started TIME".
std::string holderOf(int fd) {
  char text[256] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string words(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!words.empty() && (words.back() == '\n' || words.back() == '\0')) words.pop_back();
  return words.empty() ? "a process that has not said which" : words;
}

std::string startedNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

}  // namespace

bool holdHome(const std::filesystem::path& home, std::string& error) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(home, ec);
  const std::filesystem::path place = ec ? home : canonical;
  const std::filesystem::path lock = place / kLockFile;
  auto& h = held();
  std::lock_guard guard(h.mutex);
  if (h.fd >= 0 && h.home == place && sameFile(h.fd, lock)) return true;
  std::filesystem::create_directories(place, ec);
  int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A home nobody can write a lock into is one no run can save into
    // either: it is not held, and the run goes on with what it can read.
    if (h.fd >= 0) ::close(h.fd);
    h.fd = -1;
    h.home.clear();
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool heldElsewhere = errno == EWOULDBLOCK;
    if (heldElsewhere) error = home.string() + " is the home of another run (" + holderOf(fd) + "), and one home is one Mac at a time";
    ::close(fd);
    // A file system without such locks holds nothing either.
    if (heldElsewhere) return false;
    fd = -1;
  }
  // What the file says of its holder is for a second run's error alone: a
  // write that fails costs nothing else.
  const std::string self = "process " + std::to_string(::getpid()) + ", started " + startedNow() + "\n";
  if (fd >= 0 && ::ftruncate(fd, 0) == 0) [[maybe_unused]] const auto written = ::pwrite(fd, self.data(), self.size(), 0);
  if (h.fd >= 0) ::close(h.fd);
  h.fd = fd;
  h.home = place;
  return true;
}

}  // namespace platform::sim
