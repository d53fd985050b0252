/*
 * Keeps the simulated Mac's home folder and maps Mac paths onto host paths below its "root"
 * folder, and host paths back. The home is chosen on first use from the environment unless the
 * simulation has set one. Mac paths are first resolved lexically, so "." and ".." never lead above
 * the root. resolvedHostPath goes further and follows symbolic links through
 * core_detail::reachInRoot, reporting any trouble in a PathLinks whose why() gives the message
 * text.
 */
#include "platform/core/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/core/detail/home_folder.h"
#include "platform/sim/paths.h"

namespace platform {
namespace {

struct Paths {
  std::mutex mutex;
  std::filesystem::path home;
};

Paths& paths() {
  static Paths p;
  return p;
}

std::filesystem::path defaultHome() {
  // Empty variables count as unset: XDG_DATA_HOME, then HOME, then the temporary folder.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "orvane" / "home";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local/share/orvane/home";
  return std::filesystem::temp_directory_path() / "orvane-home";
}

}  // namespace

std::filesystem::path homeDirectory() {
  std::lock_guard lock(paths().mutex);
  // The default is computed only while the home is empty, so an earlier setHomeDirectory wins.
  if (paths().home.empty()) paths().home = defaultHome();
  return paths().home;
}

std::filesystem::path fileSystemRoot() { return homeDirectory() / "root"; }

namespace {

// The parts of a path with "." and ".." resolved lexically, never above its top.
std::vector<std::string> lexicalParts(std::string_view path) {
  std::vector<std::string> parts;
  // Running to size() inclusive reads the part after the last slash: "/a/../b/./c" gives ["b",
  // "c"], and "/../x" gives ["x"].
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

// A host path as a path from `top`: "/" and its parts below `top`; none when
// it is not below it.
std::optional<std::string> pathBelow(const std::filesystem::path& top, const std::filesystem::path& host) {
  auto t = top.begin();
  auto h = host.begin();
  // Every component of `top` must match the host's in order; a host shorter than `top` gives none.
  for (; t != top.end(); ++t, ++h)
    if (h == host.end() || *t != *h) return std::nullopt;
  std::string path;
  for (; h != host.end(); ++h)
    if (!h->empty()) path += "/" + h->string();
  return path.empty() ? "/" : path;
}

}  // namespace

std::string standardizedPath(const std::string& macPath) {
  std::string out;
  // Relative input comes out absolute: "a/b" gives "/a/b", and "", "." or "/.." give "/".
  for (const auto& part : lexicalParts(macPath)) out += "/" + part;
  return out.empty() ? "/" : out;
}

std::filesystem::path hostPath(const std::string& macPath) {
  // Symbolic links are not followed here; only lexical parts are appended.
  std::filesystem::path host = fileSystemRoot();
  for (const auto& part : lexicalParts(macPath)) host /= part;
  return host;
}

std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath, FinalLink last) {
  PathLinks links;
  return resolvedHostPath(macPath, last, links);
}

std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath, FinalLink last, PathLinks& links) {
  // No folders are made. On failure `links` takes the error's details and no path returns.
  auto reached = core_detail::reachInRoot(macPath, last, core_detail::MakeFolders::no);
  if (!reached) {
    links = std::move(reached).error();
    return std::nullopt;
  }
  links = reached->links;
  return reached->place.path();
}

std::optional<std::string> macPathOf(const std::filesystem::path& host) {
  std::error_code ec;
  // Only the root is made weakly canonical; `host` is compared as given.
  const auto top = std::filesystem::weakly_canonical(fileSystemRoot(), ec);
  if (ec) return std::nullopt;
  return pathBelow(top, host);
}

std::string PathLinks::why() const {
  switch (trouble) {
    case Trouble::none:
      return "";
    case Trouble::leadsOutside:
      return "a symbolic link on the way leads outside the root";
    case Trouble::leavesHome:
      return kLeadsOutsideTheHome;
    case Trouble::notHeld:
      return "the home is not held by this run";
    case Trouble::loop:
      return "the symbolic link " + link + " leads round a loop of links";
    case Trouble::dangling:
      return "the symbolic link " + link + " leads to " + target + ", where there is nothing";
    case Trouble::notAFolder:
      return "the symbolic link " + link + " leads to " + target + ", which names no folder";
  }
  return "";
}

namespace sim {

void setHomeDirectory(const std::filesystem::path& home) {
  // An empty path restores the default at the next homeDirectory call.
  std::lock_guard lock(paths().mutex);
  paths().home = home;
}

}  // namespace sim
}  // namespace platform
