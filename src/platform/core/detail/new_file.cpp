#include "platform/core/detail/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform::detail {
namespace {

// Names tried beside one that is taken before a write gives up: far more
// than a folder holds by accident, few enough to end soon in one that is
// filled on purpose.
constexpr int kNamesTried = 100;

}  // namespace

std::optional<NewFile> createNewFile(const std::string& base, std::string& error) {
  for (int n = 0; n < kNamesTried; ++n) {
    const std::string path = n == 0 ? base : base + "." + std::to_string(n);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return NewFile{fd, path};
    if (errno == EEXIST) continue;
    error = "cannot create " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  error = "cannot create " + base + ": it and the " + std::to_string(kNamesTried - 1) + " names after it are taken";
  return std::nullopt;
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

int openToWriteOver(const std::string& path, std::string& error) {
  // Not emptied on opening: only a regular file is, once it is known to be one
  // (without blocking, so that a FIFO with no reader cannot hold the caller).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int why = errno;
    struct stat info {};
    error = ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)
                ? "it is a symbolic link, and a file is never written through one"
                : std::strerror(why);
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = "it is not a regular file";
    return -1;
  }
  if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
    error = std::strerror(errno);
    ::close(fd);
    return -1;
  }
  return fd;
}

MovedAside moveAside(const std::string& from, const std::string& base) {
  MovedAside out;
  for (int n = 0; n < kNamesTried; ++n) {
    out.aside = n == 0 ? base : base + "-" + std::to_string(n);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, out.aside.c_str(), RENAME_NOREPLACE) == 0) {
      out.moved = true;
      return out;
    }
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      out.error = std::strerror(errno);
      return out;
    }
    // A file system that cannot rename without replacing: look first.
    std::error_code ec;
    if (std::filesystem::symlink_status(out.aside, ec).type() != std::filesystem::file_type::not_found) continue;
    std::filesystem::rename(from, out.aside, ec);
    out.moved = !ec;
    out.error = ec ? ec.message() : "";
    return out;
  }
  out.error = "it and the " + std::to_string(kNamesTried - 1) + " names after it are taken";
  return out;
}

}  // namespace platform::detail
