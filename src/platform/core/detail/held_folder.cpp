#include "platform/core/detail/held_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/core/detail/file_size_limit.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/files.h"

namespace platform::core_detail {
namespace {

namespace fs = std::filesystem;

// Names tried beside one that is taken before a write gives up: far more
// than a folder holds by accident, few enough to end soon in one that is
// filled on purpose.
constexpr int kNamesTried = 100;

// Whether the file system is to behave as one that cannot exchange two names
// nor rename without replacing (sim::setRenameFlagsUnsupported); a fresh
// Mac's can.
std::atomic<bool>& renameFlagsUnsupported() {
  static std::atomic<bool>* unsupported = [] {
    auto* made = new std::atomic<bool>(false);
    registerResetHook("core.renameFlags", [made] { *made = false; });
    return made;
  }();
  return *unsupported;
}

// renameat2, failing with EINVAL for any flag where the file system is made
// one that takes none.
int renameFlagged(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
  if (flags != 0 && renameFlagsUnsupported().load(std::memory_order_relaxed)) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(fromFolder, from, toFolder, to, flags);
}

// What a file written whole is first named, beside its place: its own name and this.
constexpr char kWriteInfix[] = ".orvane-write";

constexpr char kNeverThroughALink[] = "it is a symbolic link, and a file is never written through one";

struct StepHook {
  std::mutex mutex;
  std::function<void(sim::FileStep, const fs::path&)> hook;
  StepHook() {
    registerResetHook("core.fileSteps", [this] {
      std::lock_guard lock(mutex);
      hook = nullptr;
    });
  }
};

StepHook& stepHook() {
  static StepHook h;
  return h;
}

}  // namespace

// Gives a test the step about to be taken (run without the hook's lock: it
// acts on the host, and may take a while).
void fileStep(sim::FileStep step, const fs::path& path) {
  std::function<void(sim::FileStep, const fs::path&)> hook;
  {
    std::lock_guard lock(stepHook().mutex);
    hook = stepHook().hook;
  }
  if (hook) hook(step, path);
}

namespace {

struct LockFile {
  std::mutex mutex;
  bool held = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::string path;
};

LockFile& lockFile() {
  static LockFile l;
  return l;
}

// Why the file `name` in `folder`, as `info` says it is, is not one to write
// over: a link, the lock, or not a regular file. None when it is one.
std::optional<std::string> unfitToWrite(int folder, const char* name, const struct stat& info) {
  if (S_ISLNK(info.st_mode)) return kNeverThroughALink;
  if (auto lock = lockFileWords(info)) return lock;
  if (auto kind = oddFileKind(folder, name, info)) return "it is " + *kind + ", not a regular file";
  return std::nullopt;
}

// Why the thing at `name` in `folder` may not be moved, replaced or removed
// by a file facility: it is the lock file. None otherwise.
std::optional<std::string> lockAt(const Folder& folder, const std::string& name) {
  struct stat info {};
  if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return lockFileWords(info);
}

// Why the folder `name` in `folder` could not be opened (`why`, the errno):
// what is there when it is no folder, a link above all.
std::string whyNotAFolder(int folder, const char* name, int why) {
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) return std::strerror(why);
  const std::string kind = oddFileKind(folder, name, info).value_or("a file");
  return "it is " + kind + (S_ISLNK(info.st_mode) ? ", and no file is written through one" : ", not a folder");
}

}  // namespace

Folder Folder::open(const fs::path& path, MakeFolders make) {
  fileStep(sim::FileStep::openingFolder, path);
  Folder out;
  out.path_ = path;
  fs::path walked = path.is_absolute() ? path.root_path() : fs::path(".");
  int fd = ::open(walked.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    out.missing_ = why == ENOENT;
    out.error_ = "cannot open the folder " + walked.string() + ": " + std::strerror(why);
    return out;
  }
  for (const auto& part : path.relative_path()) {
    if (part.empty() || part == ".") continue;
    walked /= part;
    int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT && make == MakeFolders::yes &&
        (::mkdirat(fd, part.c_str(), 0755) == 0 || errno == EEXIST))
      next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      const int why = errno;
      out.missing_ = why == ENOENT;
      // Opened for its path alone, a folder is refused only when the folder
      // holding it may not be passed through (searched).
      const bool blocked = why == EACCES && ::faccessat(fd, ".", X_OK, AT_EACCESS) != 0;
      out.error_ = "cannot open the folder " + walked.string() + ": " +
                   (blocked ? "the folder " + walked.parent_path().string() +
                                  " on its way may not be passed through (" + std::strerror(why) + ")"
                            : whyNotAFolder(fd, part.c_str(), why));
      ::close(fd);
      return out;
    }
    ::close(fd);
    fd = next;
  }
  out.fd_ = Descriptor(fd);
  return out;
}

Folder Folder::openAsNamed(const fs::path& path) {
  Folder out;
  out.path_ = path.empty() ? fs::path(".") : path;
  out.fd_ = Descriptor(::open(out.path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!out) {
    const int why = errno;
    out.missing_ = why == ENOENT;
    out.error_ = "cannot open the folder " + out.path_.string() + ": " + std::strerror(why);
  }
  return out;
}

Folder Folder::held(Descriptor fd, fs::path path) {
  Folder out;
  out.fd_ = std::move(fd);
  out.path_ = std::move(path);
  return out;
}

Folder Folder::notOpen(fs::path path, std::string why, bool missing) {
  Folder out;
  out.path_ = std::move(path);
  out.error_ = std::move(why);
  out.missing_ = missing;
  return out;
}

Folder Folder::again() const {
  if (!*this) return notOpen(path_, error_, missing_);
  Descriptor copy(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
  if (copy.get() < 0) return notOpen(path_, "cannot open the folder " + path_.string() + ": " + std::strerror(errno), false);
  return held(std::move(copy), path_);
}

Place Place::atHostPath(const fs::path& path, MakeFolders make) {
  return {Folder::open(path.parent_path(), make), path.filename().string()};
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = other.release();
  }
  return *this;
}

int Descriptor::release() { return std::exchange(fd_, -1); }

void Descriptor::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Result<NewFile> NewFile::make(Folder folder, const std::string& base) {
  if (!folder) return failure(folder.error());
  for (int n = 0; n < kNamesTried; ++n) {
    const std::string name = n == 0 ? base : base + "." + std::to_string(n);
    const int fd = ::openat(folder.fd(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return NewFile(std::move(folder), Descriptor(fd), name);
    const int why = errno;
    if (why == EEXIST) continue;
    return failure("cannot create " + (folder.path() / name).string() + ": " + std::strerror(why));
  }
  return failure("cannot create " + (folder.path() / base).string() + ": it and the " +
                 std::to_string(kNamesTried - 1) + " names after it are taken");
}

void NewFile::letGo() {
  if (fd_.get() < 0) return;
  // Removed only while its name is still this file: never what someone put there since.
  struct stat mine {}, named {};
  if (!placed_ && ::fstat(fd_.get(), &mine) == 0 &&
      ::fstatat(folder_.fd(), name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_dev == named.st_dev &&
      mine.st_ino == named.st_ino)
    ::unlinkat(folder_.fd(), name_.c_str(), 0);
  fd_.reset();
}

Result<void> NewFile::write(std::string_view bytes) {
  failWritesBeyondTheFileSizeLimit();
  if (const int why = writeAll(fd_.get(), bytes); why != 0)
    return failure("cannot write " + shownPath().string() + ": " + std::strerror(why));
  fileStep(sim::FileStep::written, path());
  return {};
}

Result<FileStamp> NewFile::stamp() const {
  struct stat info {};
  if (::fstat(fd_.get(), &info) != 0) return failure("cannot look at " + path().string() + ": " + std::strerror(errno));
  return FileStamp::of(info);
}

FileStamp FileStamp::of(const struct stat& info) {
  return {{info.st_dev, info.st_ino}, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

std::optional<FileStamp> stampAt(const Folder& folder, const std::string& name) {
  if (!folder) {
    if (folder.missing()) return std::nullopt;
    return FileStamp{};
  }
  struct stat info {};
  if (::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return FileStamp::of(info);
  if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
  return FileStamp{};
}

Result<void> NewFile::replace(const std::string& name) {
  fileStep(sim::FileStep::replacing, path());
  const auto lock = lockAt(folder_, name);
  if (!lock && ::renameat(folder_.fd(), name_.c_str(), folder_.fd(), name.c_str()) == 0) {
    placed_ = true;
    letGo();
    return {};
  }
  const std::string why = lock ? *lock : std::strerror(errno);
  return failure("cannot replace " + (folder_.path() / name).string() + ": " + why);
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0)
      bytes.remove_prefix(static_cast<std::size_t>(n));
    else if (n == 0)
      return EIO;  // a write that takes nothing would take nothing again
    else if (errno != EINTR)
      return errno;
  }
  return 0;
}

Result<NewFile::Exchanged> NewFile::exchange(const std::string& name, const std::optional<FileStamp>& expected) {
  fileStep(sim::FileStep::replacing, path());
  auto cannot = [&](const std::string& why) {
    return failure("cannot replace " + (folder_.path() / name).string() + ": " + why);
  };
  if (const auto lock = lockAt(folder_, name)) return cannot(*lock);
  const int folder = folder_.fd();
  auto placed = [this] {
    placed_ = true;
    letGo();
    return Exchanged::placed;
  };
  // The way of a file system that exchanges nothing: look, then rename.
  auto renamed = [&]() -> Result<Exchanged> {
    if (stampAt(folder_, name) != expected) return Exchanged::another;
    if (::renameat(folder, name_.c_str(), folder, name.c_str()) != 0) return cannot(std::strerror(errno));
    return placed();
  };
  if (!expected) {
    if (renameFlagged(folder, name_.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return placed();
    if (errno == EEXIST) return Exchanged::another;
    if (errno == EINVAL || errno == ENOSYS) return renamed();
    return cannot(std::strerror(errno));
  }
  if (renameFlagged(folder, name_.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) return Exchanged::another;  // nothing is there now
    if (errno == EINVAL || errno == ENOSYS) return renamed();
    return cannot(std::strerror(errno));
  }
  // The new file is at `name`; what was there is at this file's own name.
  struct stat out {};
  const bool looked = ::fstatat(folder, name_.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0;
  if (looked && FileStamp::of(out) == *expected) {
    ::unlinkat(folder, name_.c_str(), 0);
    placed_ = true;
    fd_.reset();
    return Exchanged::placed;
  }
  // Another file came out: it goes back, and this one is let go of.
  if (renameFlagged(folder, name_.c_str(), folder, name.c_str(), RENAME_EXCHANGE) != 0)
    return cannot(std::strerror(errno));
  return Exchanged::another;
}

Result<void> replaceWhole(const Folder& folder, const std::string& name, std::string_view bytes) {
  if (!folder) return failure(folder.error());
  // What is there is looked at first: a link, a FIFO, a device or the lock
  // is refused, and a regular file gives the new one its mode.
  struct stat info {};
  const bool there = ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  if (there)
    if (auto why = unfitToWrite(folder.fd(), name.c_str(), info)) return failure(*why);
  auto made = NewFile::make(folder.again(), name + kWriteInfix);
  if (!made) return failure(std::move(made).error());
  made->shownAs(folder.path() / name);
  if (there && ::fchmod(made->fd(), info.st_mode & 07777) != 0)
    return failure("cannot write " + made->shownPath().string() + ": " + std::strerror(errno));
  if (auto written = made->write(bytes); !written) return written;
  return made->replace(name);
}

Result<void> removeFile(const Folder& folder, const std::string& name) {
  if (!folder) {
    if (folder.missing()) return {};
    return failure(folder.error());
  }
  if (auto lock = lockAt(folder, name)) return failure(*lock);
  if (::unlinkat(folder.fd(), name.c_str(), 0) == 0 || errno == ENOENT) return {};
  return failure(std::strerror(errno));
}

MovedAside moveAside(const Folder& folder, const std::string& from, const std::string& base,
                     std::optional<FileStamp> expected) {
  MovedAside out;
  out.aside = base;
  if (!folder) {
    out.error = folder.error();
    return out;
  }
  if (auto lock = lockAt(folder, from)) {
    out.error = *lock;
    return out;
  }
  fileStep(sim::FileStep::settingAside, folder.path() / from);
  const int fd = folder.fd();
  bool moved = false;
  for (int n = 0; n < kNamesTried && !moved; ++n) {
    out.aside = n == 0 ? base : base + "-" + std::to_string(n);
    if (renameFlagged(fd, from.c_str(), fd, out.aside.c_str(), RENAME_NOREPLACE) == 0) {
      moved = true;
      break;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      out.error = std::strerror(errno);
      return out;
    }
    // A file system that cannot rename without replacing: look first.
    struct stat info {};
    if (::fstatat(fd, out.aside.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) continue;
    if (::renameat(fd, from.c_str(), fd, out.aside.c_str()) != 0) {
      out.error = std::strerror(errno);
      return out;
    }
    moved = true;
  }
  if (!moved) {
    out.error = "it and the " + std::to_string(kNamesTried - 1) + " names after it are taken";
    return out;
  }
  // What moved is checked to be the very file that was read: another put at
  // the name since goes back to it.
  if (expected && stampAt(folder, out.aside) != expected) {
    const bool back = renameFlagged(fd, out.aside.c_str(), fd, from.c_str(), RENAME_NOREPLACE) == 0 ||
                      ((errno == EINVAL || errno == ENOSYS) && !stampAt(folder, from) &&
                       ::renameat(fd, out.aside.c_str(), fd, from.c_str()) == 0);
    out.another = back;
    out.error = back ? "it is no longer the file that was read"
                     : "it is no longer the file that was read, and it stays at " + out.aside + " (" +
                           std::strerror(errno) + ")";
    return out;
  }
  out.moved = true;
  return out;
}

std::vector<std::string> namesIn(const Folder& folder) {
  std::vector<std::string> names;
  if (!folder) return names;
  const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::optional<std::string> oddFileKind(int folder, const char* name, const struct stat& info) {
  if (S_ISLNK(info.st_mode)) {
    char target[4096];
    const ssize_t n = ::readlinkat(folder, name, target, sizeof target);
    return "a symbolic link" + (n < 0 ? std::string() : " to " + std::string(target, static_cast<std::size_t>(n)));
  }
  if (S_ISDIR(info.st_mode)) return "a folder";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  if (!S_ISREG(info.st_mode)) return "a device";
  return std::nullopt;
}

void setLockFile(int fd, const fs::path& path) {
  struct stat info {};
  auto& l = lockFile();
  std::lock_guard lock(l.mutex);
  l.held = ::fstat(fd, &info) == 0;
  l.device = info.st_dev;
  l.inode = info.st_ino;
  l.path = path.string();
}

void clearLockFile() {
  auto& l = lockFile();
  std::lock_guard lock(l.mutex);
  l.held = false;
}

void setRenameFlagsUnsupported(bool unsupported) { renameFlagsUnsupported() = unsupported; }

void setFileStepHook(std::function<void(sim::FileStep, const fs::path&)> hook) {
  auto& h = stepHook();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
}

std::optional<std::string> lockFileWords(const struct stat& info) {
  auto& l = lockFile();
  std::lock_guard lock(l.mutex);
  if (!l.held || info.st_dev != l.device || info.st_ino != l.inode) return std::nullopt;
  return "it names " + l.path + ", the lock that holds the home, which nothing but the lock opens";
}

}  // namespace platform::core_detail
