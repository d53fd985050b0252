#include "platform/core/detail/home_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sim/files.h"

namespace platform::core_detail {
namespace {

namespace fs = std::filesystem;

struct HeldHome {
  std::mutex mutex;
  Folder folder;  // not open while no home is held
};

HeldHome& heldHome() {
  static HeldHome h;
  return h;
}

// The home held now, by a descriptor of the caller's own; none when none is.
std::optional<Folder> homeNow() {
  auto& h = heldHome();
  std::lock_guard lock(h.mutex);
  if (!h.folder) return std::nullopt;
  return h.folder.again();
}

// More links than this on one path is a loop, as the host's own limit says.
constexpr int kMaxLinks = 40;
// Folders made on one walk before it gives up: a folder removed each time it
// is made (a race no one wins by accident) does not hold the walk for ever.
constexpr int kMaxMade = 256;

// How a link's absolute target is read: from the top of the walk (the
// simulated root, as the Mac reads its own links), or as a host path, which
// must lie in the top.
enum class AbsoluteTargets { fromTop, fromHost };

// The parts of a path, "." and empty ones dropped ("..", which a link's
// target may hold, is kept for the walk to take).
std::vector<std::string> partsOf(std::string_view path) {
  std::vector<std::string> parts;
  for (std::size_t start = 0; start <= path.size();) {
    const auto end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

// The parts of the host path `target` below the host folder `top` (both
// lexically normal); none when it is not below it.
std::optional<std::vector<std::string>> partsBelow(const fs::path& top, const fs::path& target) {
  const fs::path t = top.lexically_normal(), h = target.lexically_normal();
  auto ti = t.begin(), hi = h.begin();
  for (; ti != t.end(); ++ti, ++hi) {
    if (ti->empty() && std::next(ti) == t.end()) break;  // a trailing separator
    if (hi == h.end() || *ti != *hi) return std::nullopt;
  }
  std::vector<std::string> parts;
  for (; hi != h.end(); ++hi)
    if (!hi->empty() && *hi != ".") parts.push_back(hi->string());
  return parts;
}

std::string joined(const std::vector<std::string>& names) {
  std::string path;
  for (const auto& name : names) path += "/" + name;
  return path.empty() ? "/" : path;
}

// One walk down from a folder held open. `chain` holds the folders opened on
// the way (the first is the top); `names` the parts resolved so far, each
// below the one before. A part past the last folder opened (a file, or a
// place where nothing is) is a name without a folder of its own.
class Walk {
 public:
  // A top that is not open (a root not made yet) is a place where nothing
  // is: every path below it is reached as one that is not there.
  Walk(Folder top, AbsoluteTargets absolute, PathLinks::Trouble outside)
      : absolute_(absolute), outside_(outside), topPath_(top.path()) {
    if (top) chain_.push_back(std::move(top));
  }

  // Walks `parts`; refused when a link leads out of the top or round a loop.
  // With MakeFolders::yes a folder missing on the way is made, and with
  // `lastIsFolder` the last part too.
  Result<void, PathLinks> run(std::vector<std::string> parts, FinalLink last, MakeFolders make,
                              bool lastIsFolder = false);

  // The file reached, and the path's own last part.
  Reached reached() {
    Reached out;
    out.place = placeOf(names_.size());
    out.own = own_ ? std::move(*own_) : placeOf(names_.size());
    out.resolved = joined(names_);
    out.links = std::move(links_);
    return out;
  }
  // The folder reached: open only when the walk ended on one.
  Folder folder() {
    if (!chain_.empty() && names_.size() + 1 == chain_.size()) return chain_.back().again();
    return notThere(names_.size());
  }

 private:
  // Whether the walk is below a part that has no folder open (a file, or nothing).
  bool pastFolders() const { return names_.size() >= chain_.size(); }
  fs::path hostOf(std::size_t count) const {
    fs::path path = topPath_;
    for (std::size_t i = 0; i < count; ++i) path /= names_[i];
    return path;
  }
  // The folder holding the first `count` names' last one, not open: not
  // there, or no folder, or not to be opened (`blocked_`, the errno).
  Folder notThere(std::size_t count) const {
    const fs::path path = hostOf(count);
    const int why = blockedAt_ && *blockedAt_ < count ? blocked_ : ENOENT;
    return Folder::notOpen(path, "cannot open the folder " + path.string() + ": " + std::strerror(why), why == ENOENT);
  }
  // The place of the name at `count` (the first `count` names' last one).
  Place placeOf(std::size_t count) const {
    if (count == 0) return {chain_.empty() ? notThere(0) : chain_.front().again(), "."};
    const std::string& name = names_[count - 1];
    if (count - 1 < chain_.size()) return {chain_[count - 1].again(), name};
    return {notThere(count - 1), name};
  }
  // Whether anything is at the place the walk has reached.
  bool somethingThere() const {
    if (!pastFolders()) return true;
    if (chain_.empty() || names_.size() != chain_.size()) return false;
    struct stat info {};
    return ::fstatat(chain_.back().fd(), names_.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
  }
  std::string linkText(const std::string& part) const {
    return (absolute_ == AbsoluteTargets::fromTop ? fs::path(joined(names_)) : hostOf(names_.size())) / part;
  }
  // Takes the link open at `fd`, reached as `part`: its target's parts go
  // before those pending. Refused when it leads out or round a loop.
  Result<void, PathLinks> follow(int fd, const std::string& part, std::deque<std::string>& pending);

  std::vector<Folder> chain_;
  std::vector<std::string> names_;
  AbsoluteTargets absolute_;
  PathLinks::Trouble outside_;
  fs::path topPath_;
  std::optional<Place> own_;
  PathLinks links_;
  std::optional<std::size_t> blockedAt_;
  int blocked_ = 0;
  int linksTaken_ = 0;
  struct Followed {
    std::size_t partsAfter;
    std::string link, target;
  };
  std::vector<Followed> following_;
};

Result<void, PathLinks> Walk::follow(int fd, const std::string& part, std::deque<std::string>& pending) {
  const std::string link = linkText(part);
  if (++linksTaken_ > kMaxLinks) return failure(PathLinks{PathLinks::Trouble::loop, link, ""});
  char text[4096];
  // Read through the open link itself: what is read is what was looked at.
  const ssize_t n = ::readlinkat(fd, "", text, sizeof text);
  if (n < 0 || static_cast<std::size_t>(n) == sizeof text) return failure(PathLinks{outside_, link, ""});
  const std::string target(text, static_cast<std::size_t>(n));
  following_.push_back({pending.size(), link, target});
  std::vector<std::string> inner = partsOf(target);
  if (!target.empty() && target.front() == '/') {
    if (absolute_ == AbsoluteTargets::fromHost) {
      auto below = partsBelow(topPath_, target);
      if (!below) return failure(PathLinks{outside_, link, target});
      inner = std::move(*below);
    }
    chain_.resize(1);
    names_.clear();
    blockedAt_.reset();
  }
  pending.insert(pending.begin(), inner.begin(), inner.end());
  return {};
}

Result<void, PathLinks> Walk::run(std::vector<std::string> parts, FinalLink last, MakeFolders make,
                                  bool lastIsFolder) {
  std::deque<std::string> pending(parts.begin(), parts.end());
  int made = 0;
  while (true) {
    // A link whose target is resolved: whether anything is there is known.
    while (!following_.empty() && pending.size() == following_.back().partsAfter) {
      // A target that ends in "/" names a folder: anything else there is no path.
      if (following_.back().target.ends_with('/') && (pastFolders() || names_.size() + 1 != chain_.size()))
        return failure(PathLinks{PathLinks::Trouble::notAFolder, following_.back().link, following_.back().target});
      if (links_.trouble == PathLinks::Trouble::none && !somethingThere())
        links_ = {PathLinks::Trouble::dangling, following_.back().link, following_.back().target};
      following_.pop_back();
    }
    if (pending.empty()) return {};
    std::string part = std::move(pending.front());
    pending.pop_front();
    if (part == "..") {
      if (pastFolders()) {
        if (!names_.empty()) names_.pop_back();
        if (blockedAt_ && *blockedAt_ >= names_.size()) blockedAt_.reset();
      } else if (chain_.size() == 1) {
        return failure(PathLinks{outside_, "", ""});
      } else {
        chain_.pop_back();
        names_.pop_back();
      }
      continue;
    }
    if (pastFolders()) {
      names_.push_back(std::move(part));
      continue;
    }
    // The path's own last part: recorded as it is, a link itself.
    const bool ownLast = pending.empty() && following_.empty();
    if (ownLast) own_ = Place{chain_.back().again(), part};
    if (ownLast && last == FinalLink::keep) {
      names_.push_back(std::move(part));
      continue;
    }
    const int folder = chain_.back().fd();
    fileStep(sim::FileStep::openingFolder, hostOf(names_.size()) / part);
    // Opened as it is, never followed: a link is read through this very
    // descriptor, a folder is walked into through it.
    Descriptor fd(::openat(folder, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
      const int why = errno;
      // Only the folders on the way are made: the last part of the path,
      // and of a link's target that ends it, is the file itself (unless
      // the walk is for a folder).
      const bool makeIt = make == MakeFolders::yes && why == ENOENT && (lastIsFolder || !pending.empty());
      if (makeIt && ++made <= kMaxMade && (::mkdirat(folder, part.c_str(), 0755) == 0 || errno == EEXIST)) {
        pending.push_front(std::move(part));
        continue;
      }
      if (why != ENOENT && !blockedAt_) {
        blockedAt_ = names_.size();
        blocked_ = why;
      }
      names_.push_back(std::move(part));
      continue;
    }
    if (S_ISLNK(info.st_mode)) {
      if (auto followed = follow(fd.get(), part, pending); !followed) return followed;
      continue;
    }
    const fs::path reached = hostOf(names_.size()) / part;
    names_.push_back(std::move(part));
    if (S_ISDIR(info.st_mode)) {
      chain_.push_back(Folder::held(std::move(fd), reached));
    } else if (!pending.empty() && !blockedAt_) {
      blockedAt_ = names_.size() - 1;
      blocked_ = ENOTDIR;
    }
  }
}

// Walks `parts` down from the home held; refused as the walk is, or when no
// home is held. The home's own folder `root` first, for a path of the Mac.
Result<Walk, PathLinks> walkFromHome(const std::vector<std::string>& parts, FinalLink last, MakeFolders make,
                                     bool lastIsFolder = false) {
  auto home = homeNow();
  if (!home) return failure(PathLinks{PathLinks::Trouble::notHeld, "", ""});
  Walk walk(std::move(*home), AbsoluteTargets::fromHost, PathLinks::Trouble::leavesHome);
  if (auto walked = walk.run(parts, last, make, lastIsFolder); !walked) return failure(std::move(walked).error());
  return walk;
}

// Walks a path of the simulated Mac down from the root folder `root`.
Result<Walk, PathLinks> walkBelow(Folder root, const std::string& macPath, FinalLink last, MakeFolders make,
                                  bool lastIsFolder = false) {
  Walk walk(std::move(root), AbsoluteTargets::fromTop, PathLinks::Trouble::leadsOutside);
  if (auto walked = walk.run(partsOf(standardizedPath(macPath)), last, make, lastIsFolder); !walked)
    return failure(std::move(walked).error());
  return walk;
}

Result<Walk, PathLinks> walkFromRoot(const std::string& macPath, FinalLink last, MakeFolders make,
                                     bool lastIsFolder = false) {
  auto root = walkFromHome({"root"}, FinalLink::follow, make, true);
  if (!root) return failure(std::move(root).error());
  return walkBelow(root->folder(), macPath, last, make, lastIsFolder);
}

}  // namespace

void holdHomeFolder(Folder home) {
  auto& h = heldHome();
  std::lock_guard lock(h.mutex);
  h.folder = std::move(home);
}

void letGoOfHomeFolder() { holdHomeFolder(Folder()); }

bool isHeldHome(int fd) {
  auto& h = heldHome();
  std::lock_guard lock(h.mutex);
  struct stat held {}, other {};
  return h.folder && ::fstat(h.folder.fd(), &held) == 0 && ::fstat(fd, &other) == 0 && held.st_dev == other.st_dev &&
         held.st_ino == other.st_ino;
}

std::filesystem::path heldHomePath() {
  {
    auto& h = heldHome();
    std::lock_guard lock(h.mutex);
    if (h.folder) return h.folder.path();
  }
  return homeDirectory();
}

Result<Reached, PathLinks> reachInHome(const std::string& relativePath, FinalLink last, MakeFolders make) {
  // "." and ".." of the path given are resolved as the Mac resolves them, never above its top.
  auto walk = walkFromHome(partsOf(standardizedPath(relativePath)), last, make);
  if (!walk) return failure(std::move(walk).error());
  return walk->reached();
}

Result<Reached, PathLinks> reachInRoot(const std::string& macPath, FinalLink last, MakeFolders make) {
  auto walk = walkFromRoot(macPath, last, make);
  if (!walk) return failure(std::move(walk).error());
  return walk->reached();
}

Result<Folder, PathLinks> rootFolder(MakeFolders make) {
  auto root = walkFromHome({"root"}, FinalLink::follow, make, true);
  if (!root) return failure(std::move(root).error());
  return root->folder();
}

Result<Reached, PathLinks> reachInRoot(const Folder& root, const std::string& macPath, FinalLink last,
                                       MakeFolders make) {
  auto walk = walkBelow(root.again(), macPath, last, make);
  if (!walk) return failure(std::move(walk).error());
  return walk->reached();
}

Result<Folder, PathLinks> folderInRoot(const std::string& macPath, MakeFolders make) {
  auto walk = walkFromRoot(macPath, FinalLink::follow, make, true);
  if (!walk) return failure(std::move(walk).error());
  return walk->folder();
}

Result<Folder, PathLinks> folderInRoot(const Folder& root, const std::string& macPath, MakeFolders make) {
  auto walk = walkBelow(root.again(), macPath, FinalLink::follow, make, true);
  if (!walk) return failure(std::move(walk).error());
  return walk->folder();
}

}  // namespace platform::core_detail
