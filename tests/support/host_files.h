// Files of the host, read and written whole by tests that plant them where
// the simulated Mac looks (a home's lock, a settings file, a link's target).
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orvane_test {

// What the file at `path` holds (empty when there is none).
inline std::string hostFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` to the file at `path`, its folders made first.
inline void writeHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Makes a socket bound at `path` (what a server leaves there); false when it
// cannot. A socket's path is short (under 108 bytes), and the temporary folder
// may be long: the socket is bound through the short name the kernel gives
// its folder held open (/proc/self/fd/N/name), wherever that folder is.
inline bool makeHostSocket(const std::filesystem::path& path) {
  const int folder = ::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const std::string name = "/proc/self/fd/" + std::to_string(folder) + "/" + path.filename().string();
  sockaddr_un address{};
  bool bound = false;
  if (name.size() < sizeof address.sun_path) {
    address.sun_family = AF_UNIX;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
  }
  ::close(folder);
  return bound;
}

// Exchanges what is at `a` and what is at `b` in one step (two folders, a
// folder and a link), as another program can; false when it cannot.
inline bool exchangeHostPaths(const std::filesystem::path& a, const std::filesystem::path& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

// Whether the file at `path` is locked as a home's run.lock is: the lock a
// second run would take on it (on an open of its own) is refused.
inline bool hostFileLocked(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return refused;
}

}  // namespace orvane_test
