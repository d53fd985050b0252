#include "platform/core/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/sim/paths.h"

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

// Why the host folder `base` cannot be reached: the first folder on its way
// the process may not pass through; none when every one lets it.
std::optional<std::string> whyUnreached(const std::filesystem::path& base) {
  std::filesystem::path folder = base.root_path();
  for (const auto& part : base.relative_path()) {
    const std::filesystem::path next = folder / part;
    struct stat info {};
    if (::stat(next.c_str(), &info) != 0 && errno == EACCES) return "permission denied on the folder " + folder.string();
    folder = next;
  }
  return std::nullopt;
}

// More links than this on one path is a loop, as the host's own limit says.
constexpr int kMaxLinks = 40;

// How a link's absolute target is read: from the top of the folder resolved
// beneath (the simulated root, as the Mac reads its own links), or as a host path.
enum class AbsoluteTargets { fromTop, fromHost };

// A host path as a path from `top`: "/" and its parts below `top`; none when
// it is not below it.
std::optional<std::string> pathBelow(const std::filesystem::path& top, const std::filesystem::path& host) {
  auto t = top.begin();
  auto h = host.begin();
  for (; t != top.end(); ++t, ++h)
    if (h == host.end() || *t != *h) return std::nullopt;
  std::string path;
  for (; h != host.end(); ++h)
    if (!h->empty()) path += "/" + h->string();
  return path.empty() ? "/" : path;
}

// A link's path for a log line: from `top` when below it, else the host's.
std::string linkText(const std::filesystem::path& top, const std::filesystem::path& link) {
  return pathBelow(top, link).value_or(link.string());
}

// `parts` (already free of "." and "..") below the host folder `base`, with
// every symbolic link on the way resolved; none when the place reached is
// outside `base` or links loop. `links` (when given) says what the links on
// the way did: which one led nowhere, or round a loop.
std::optional<std::filesystem::path> resolveBeneath(const std::filesystem::path& base,
                                                    const std::vector<std::string>& parts, FinalLink last,
                                                    AbsoluteTargets absolute, PathLinks* links) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path top = fs::weakly_canonical(base, ec);
  if (ec) return std::nullopt;
  PathLinks report;
  auto done = [&](std::optional<fs::path> result) {
    if (links) *links = std::move(report);
    return result;
  };
  fs::path current = top;
  std::deque<std::string> pending(parts.begin(), parts.end());
  // The links being followed, innermost last: each with the number of parts
  // left after it, so that once its target is resolved, whether anything is
  // there is known.
  struct Followed {
    std::size_t partsAfter;
    std::string link, target;
  };
  std::vector<Followed> following;
  int count = 0;
  while (true) {
    while (!following.empty() && pending.size() == following.back().partsAfter) {
      if (report.trouble == PathLinks::Trouble::none &&
          fs::symlink_status(current, ec).type() == fs::file_type::not_found)
        report = {PathLinks::Trouble::dangling, following.back().link, following.back().target};
      following.pop_back();
    }
    if (pending.empty()) break;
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
    if (++count > kMaxLinks) {
      report = {PathLinks::Trouble::loop, linkText(top, next), ""};
      return done(std::nullopt);
    }
    const fs::path target = fs::read_symlink(next, ec);
    if (ec) return done(std::nullopt);
    following.push_back({pending.size(), linkText(top, next), target.string()});
    if (target.is_absolute()) current = absolute == AbsoluteTargets::fromTop ? top : target.root_path();
    std::vector<std::string> inner;
    for (const auto& piece : target.relative_path()) inner.push_back(piece.string());
    pending.insert(pending.begin(), inner.begin(), inner.end());
  }
  if (!pathBelow(top, current)) {
    report = {PathLinks::Trouble::leadsOutside, "", ""};
    return done(std::nullopt);
  }
  return done(current);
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
  return resolveBeneath(fileSystemRoot(), lexicalParts(macPath), last, AbsoluteTargets::fromTop, nullptr);
}

std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath, FinalLink last, PathLinks& links) {
  return resolveBeneath(fileSystemRoot(), lexicalParts(macPath), last, AbsoluteTargets::fromTop, &links);
}

std::optional<std::string> macPathOf(const std::filesystem::path& host) {
  std::error_code ec;
  const auto top = std::filesystem::weakly_canonical(fileSystemRoot(), ec);
  if (ec) return std::nullopt;
  return pathBelow(top, host);
}

Result<std::filesystem::path> resolvedHomePath(const std::string& relativePath, FinalLink last) {
  const std::filesystem::path home = homeDirectory();
  auto resolved = resolveBeneath(home, lexicalParts(relativePath), last, AbsoluteTargets::fromHost, nullptr);
  if (!resolved) return failure(whyUnreached(home).value_or(kLeadsOutsideTheHome));
  return std::move(*resolved);
}

std::string PathLinks::why() const {
  switch (trouble) {
    case Trouble::none:
      return "";
    case Trouble::leadsOutside:
      return "a symbolic link on the way leads outside the root";
    case Trouble::loop:
      return "the symbolic link " + link + " leads round a loop of links";
    case Trouble::dangling:
      return "the symbolic link " + link + " leads to " + target + ", where there is nothing";
  }
  return "";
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
