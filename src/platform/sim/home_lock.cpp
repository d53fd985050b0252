// One home is one Mac at a time: a run holds its home with a lock on a file
// in it (the kernel's, on an open file, so that a process that ends, killed
// or not, holds nothing), and the file names the run for a second one that
// finds the home held. The file is the home's own: one that is a link, or
// anything but a regular file, is refused, and so is a home in which no lock
// can be taken: a run that cannot hold its home does not run on it, since it
// would save into a home another run may be saving into too.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/detail/held_folder.h"
#include "platform/core/detail/home_folder.h"
#include "platform/sim/home_lock.h"

namespace platform::sim {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLockFile = "run.lock";

// How long a run that finds its home held waits for the holder's words: the
// holder writes them just after it takes the lock, so only a holder stopped
// in between keeps a second run waiting this long.
constexpr auto kNamingWait = std::chrono::seconds(2);

// The home this process holds, the open file that holds it, and the process
// that took it (a child made by fork shares the file, not the holding).
struct Held {
  std::mutex mutex;
  fs::path home;
  int fd = -1;
  pid_t taker = 0;
};

Held& held() {
  static Held h;
  return h;
}

std::function<void()>& notNamedYet() {
  static std::function<void()> observer;
  return observer;
}

// Whether `fd` is still the file named run.lock in `home` (the home was not
// removed and made again, nor the file replaced by a link).
bool sameFile(int fd, const platform::core_detail::Folder& home) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::fstatat(home.fd(), kLockFile, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// What `info`, found at run.lock in the folder open at `home`, is when it is
// not a file a home's lock may be: anything but a regular file of one name.
// None for such a file.
std::optional<std::string> unfitLock(const struct stat& info, int home) {
  if (auto kind = platform::core_detail::oddFileKind(home, kLockFile, info)) return kind;
  if (info.st_nlink > 1) return "a file with other names (hard links)";
  return std::nullopt;
}

std::string notALockFile(const fs::path& lock, const std::string& kind) {
  return lock.string() + " is " + kind +
         ": the lock that holds a home is a regular file of the home's own, never made or written through a link, "
         "so this run did not use it; remove it";
}

std::string cannotHold(const fs::path& home, const std::string& why, const std::string& remedy) {
  return home.string() + " cannot be held: " + why +
         ", and a run that cannot hold its home does not run on it (another run could save into it at the same "
         "time); " + remedy;
}

// Opens the home's lock file in the home held open, making it when nothing
// is there: never through a link, never anything but a regular file of the
// home's own. The open file, or why there is none to take.
Result<int> openLock(const fs::path& home, const platform::core_detail::Folder& folder) {
  const fs::path lock = folder.path() / kLockFile;
  struct stat info {};
  if (::fstatat(folder.fd(), kLockFile, &info, AT_SYMLINK_NOFOLLOW) == 0)
    if (auto kind = unfitLock(info, folder.fd())) return failure(notALockFile(lock, *kind));
  // Without blocking: a FIFO put there in the meantime cannot hold the run.
  const int fd = ::openat(folder.fd(), kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int why = errno;
    const bool there = ::fstatat(folder.fd(), kLockFile, &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (auto kind = there ? unfitLock(info, folder.fd()) : std::nullopt) return failure(notALockFile(lock, *kind));
    return failure(cannotHold(home,
                              std::string(kLockFile) + " cannot be " + (there ? "opened" : "made") + " in it (" +
                                  std::strerror(why) + ")",
                              there ? "let this user write it" : "let this user make files in that folder"));
  }
  if (::fstat(fd, &info) == 0)
    if (auto kind = unfitLock(info, folder.fd())) {
      ::close(fd);
      return failure(notALockFile(lock, *kind));
    }
  return fd;
}

// Whether the process numbered `pid` runs (one of another user's included).
bool runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The holder's words, "process N, started TIME", when the file holds them
// whole and process N runs; none while it does not: between taking the lock
// and writing its words the holder empties the file, and until it does the
// file may hold the words of a run that ended (a run that lets go of a home
// while it goes on empties the file first).
std::optional<std::string> holderOf(int fd) {
  char text[256];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0 || static_cast<std::size_t>(n) == sizeof text) return std::nullopt;
  std::string_view words(text, static_cast<std::size_t>(n));
  constexpr std::string_view kProcess = "process ", kStarted = ", started ";
  if (!words.ends_with('\n') || !words.starts_with(kProcess)) return std::nullopt;
  words.remove_suffix(1);
  pid_t pid = 0;
  const char* last = words.data() + words.size();
  const auto [end, fault] = std::from_chars(words.data() + kProcess.size(), last, pid);
  if (fault != std::errc() || pid <= 0 || !std::string_view(end, static_cast<std::size_t>(last - end)).starts_with(kStarted) ||
      words.find('\n') != std::string_view::npos || !runs(pid))
    return std::nullopt;
  return std::string(words);
}

// Takes the lock on `fd`; refused, the reason naming the run that holds it
// (or saying why no lock can be taken there), when it cannot.
Result<void> takeLock(int fd, const fs::path& home) {
  const auto giveUp = std::chrono::steady_clock::now() + kNamingWait;
  auto pause = std::chrono::milliseconds(1);
  while (true) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {};
    const int why = errno;
    if (why == EINTR) continue;
    if (why != EWOULDBLOCK)
      return failure(cannotHold(home, "its file system takes no lock on " + std::string(kLockFile) + " (" +
                                          std::strerror(why) + ")",
                                "put it on one that does"));
    const auto holder = holderOf(fd);
    if (holder || std::chrono::steady_clock::now() >= giveUp)
      return failure(home.string() + " is the home of another run (" +
                     holder.value_or("a process that has not said which") +
                     "), and one home is one Mac at a time; quit that run");
    if (notNamedYet()) notNamedYet()();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

std::string startedNow() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// Lets go of the home held: its words go first, so that a run that finds
// the file still locked never takes them for those of a run that holds it.
void letGo(Held& h) {
  if (h.fd < 0) return;
  if (h.taker == ::getpid()) writeHolderWords(h.fd, {});
  platform::core_detail::clearLockFile();
  platform::core_detail::letGoOfHomeFolder();
  ::close(h.fd);
  h.fd = -1;
  h.home.clear();
}

}  // namespace

Result<void> holdHome(const fs::path& home) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(home, ec);
  const fs::path place = ec ? home : canonical;
  // Opened once, one folder at a time along its canonical path, none
  // followed when it is a link: every later step of the run starts here.
  auto folder = platform::core_detail::Folder::open(place, platform::core_detail::MakeFolders::yes);
  if (!folder)
    return failure(cannotHold(home, "its folder cannot be opened or made (" + folder.error() + ")",
                              "let this user make it and pass through the folders on its way"));
  auto& h = held();
  std::lock_guard guard(h.mutex);
  if (h.fd >= 0 && platform::core_detail::isHeldHome(folder.fd()) && sameFile(h.fd, folder)) return {};
  auto opened = openLock(home, folder);
  if (!opened) return failure(opened.error());
  const int fd = *opened;
  if (auto taken = takeLock(fd, home); !taken) {
    ::close(fd);
    return taken;
  }
  writeHolderWords(fd, "process " + std::to_string(::getpid()) + ", started " + startedNow() + "\n");
  letGo(h);
  h.fd = fd;
  h.home = place;
  h.taker = ::getpid();
  // No file facility opens, moves or replaces it while it holds the home.
  platform::core_detail::setLockFile(fd, folder.path() / kLockFile);
  platform::core_detail::holdHomeFolder(std::move(folder));
  return {};
}

void releaseHome() {
  auto& h = held();
  std::lock_guard guard(h.mutex);
  letGo(h);
}

void onHolderNotNamedYet(std::function<void()> observer) { notNamedYet() = std::move(observer); }

bool writeHolderWords(int fd, std::string_view words) {
  if (::ftruncate(fd, 0) != 0) return false;
  return words.empty() || ::pwrite(fd, words.data(), words.size(), 0) == static_cast<ssize_t>(words.size());
}

}  // namespace platform::sim
