#include "platform/core/paths.h"

#include <cstdlib>
#include <mutex>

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

std::filesystem::path hostPath(const std::string& macPath) {
  std::string rel = macPath;
  while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
  return fileSystemRoot() / rel;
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
