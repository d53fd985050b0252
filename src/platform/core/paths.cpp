#include "platform/core/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/sim/system.h"

namespace platform {
namespace {

struct Paths {
  std::mutex mutex;
  std::filesystem::path home;
  std::filesystem::path root;
};

Paths& paths() {
  static Paths p;
  return p;
}

std::filesystem::path defaultHome() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "orvane" / "home";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/orvane/home";
  return std::filesystem::temp_directory_path() / "orvane-home";
}

}  // namespace

std::filesystem::path homeDirectory() {
  std::lock_guard lock(paths().mutex);
  if (paths().home.empty()) paths().home = defaultHome();
  return paths().home;
}

std::filesystem::path fileSystemRoot() {
  std::lock_guard lock(paths().mutex);
  if (paths().root.empty()) {
    if (paths().home.empty()) paths().home = defaultHome();
    paths().root = paths().home.parent_path() / "root";
  }
  return paths().root;
}

namespace {

// The parts of a path with "." and ".." resolved lexically, never above its top.
std::vector<std::string> lexicalParts(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// More links than this on one path is a loop, as the host's own limit says.
constexpr int kMaxLinks = 40;

// Why the host folder `base` could not be resolved (`ec`): the first folder
// on its way that the process may not pass through, when there is one.
std::string whyUnresolved(const std::filesystem::path& base, const std::error_code& ec) {
  std::filesystem::path folder = base.root_path();
  for (const auto& part : base.relative_path()) {
    const std::filesystem::path next = folder / part;
    struct stat info {};
    if (::stat(next.c_str(), &info) != 0 && errno == EACCES) return "permission denied on the folder " + folder.string();
    folder = next;
  }
  return ec.message();
}

// `parts` (already free of "." and "..") below the host folder `base`, with
// every symbolic link on the way resolved as the host resolves it; none when
// the place reached is outside `base` or links loop (kLeadsOutsideTheHome in
// `why`), or `base` itself cannot be resolved (why not in `why`).
std::optional<std::filesystem::path> resolveBeneath(const std::filesystem::path& base,
                                                    const std::vector<std::string>& parts, FinalLink last,
                                                    std::string& why) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path top = fs::weakly_canonical(base, ec);
  if (ec) {
    why = whyUnresolved(base, ec);
    return std::nullopt;
  }
  why = kLeadsOutsideTheHome;
  fs::path current = top;
  std::deque<std::string> pending(parts.begin(), parts.end());
  int links = 0;
  while (!pending.empty()) {
    const std::string part = std::move(pending.front());
    pending.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      current = current.parent_path();
      continue;
    }
    fs::path next = current / part;
    // A part that is not a link (or does not exist, or is the last one kept
    // as it is) is taken as it is.
    if ((pending.empty() && last == FinalLink::keep) || !fs::is_symlink(fs::symlink_status(next, ec))) {
      current = std::move(next);
      continue;
    }
    if (++links > kMaxLinks) return std::nullopt;
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) return std::nullopt;
    if (target.is_absolute()) current = target.root_path();
    std::vector<std::string> inner;
    for (const auto& piece : target.relative_path()) inner.push_back(piece.string());
    pending.insert(pending.begin(), inner.begin(), inner.end());
  }
  auto t = top.begin();
  auto c = current.begin();
  for (; t != top.end(); ++t, ++c)
    if (c == current.end() || *t != *c) return std::nullopt;
  return current;
}

}  // namespace

std::string standardizedPath(const std::string& macPath) {
  std::string out;
  for (const auto& part : lexicalParts(macPath)) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::filesystem::path hostPath(const std::string& macPath) {
  std::filesystem::path host = fileSystemRoot();
  for (const auto& part : lexicalParts(macPath)) host /= part;
  return host;
}

std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath, FinalLink last) {
  std::string why;
  return resolveBeneath(fileSystemRoot(), lexicalParts(macPath), last, why);
}

std::optional<std::filesystem::path> resolvedHomePath(const std::string& relativePath, FinalLink last) {
  std::string why;
  return resolvedHomePath(relativePath, last, why);
}

std::optional<std::filesystem::path> resolvedHomePath(const std::string& relativePath, FinalLink last,
                                                      std::string& why) {
  auto resolved = resolveBeneath(homeDirectory(), lexicalParts(relativePath), last, why);
  if (resolved) why.clear();
  return resolved;
}

namespace sim {

void setHomeDirectory(const std::filesystem::path& home) {
  std::lock_guard lock(paths().mutex);
  paths().home = home;
}

void setFileSystemRoot(const std::filesystem::path& root) {
  std::lock_guard lock(paths().mutex);
  paths().root = root;
}

}  // namespace sim
}  // namespace platform
