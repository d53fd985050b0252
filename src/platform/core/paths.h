// File-system stand-in: the simulated user's home folder and the simulated
// Mac's root (where "/Library/..." and "/tmp" land), and the one mapping from
// a path of the simulated Mac to a host path that every file facility uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace platform {

std::filesystem::path homeDirectory();
std::filesystem::path fileSystemRoot();

// A path of the simulated Mac with "." and ".." resolved as the Mac resolves
// them, never above its root ("/a/../../b/./c" is "/b/c"), doubled and
// trailing slashes dropped; a path that does not start with "/" starts at the
// root. Symbolic links are not looked at.
std::string standardizedPath(const std::string& macPath);
// A path of the simulated Mac ("/Library/Displays/...") as a host path under
// the root: its standardized form joined onto the root. Symbolic links are not
// looked at: a facility that opens, writes or lists files reaches it from the
// home the run holds (detail/home_folder.h), never by this name.
std::filesystem::path hostPath(const std::string& macPath);

// Whether the last part of a path is followed when it is a symbolic link (the
// folders on the way always are).
enum class FinalLink { follow, keep };

// What the symbolic links on the way of a path did, for a log line.
struct PathLinks {
  enum class Trouble {
    none,
    leadsOutside,  // a link leads outside the root: there is no path
    leavesHome,    // a link leads outside the home (the root's own folder among them): there is no path
    loop,          // links lead round a loop: there is no path
    dangling,      // a link leads to a place where nothing is: the path is there, the file is not
    notHeld,       // no home is held by this run: no file of it is reached
    notAFolder,    // a link whose target ends in "/" leads to something that is no folder: there is no path
  };
  Trouble trouble = Trouble::none;
  std::string link;    // the link in question (a Mac path), for a loop or a dangling link
  std::string target;  // what a dangling link holds
  // The trouble in words ("the symbolic link /a/b leads to /c, where there is nothing"); empty for none.
  std::string why() const;
};

// The host path of a path of the simulated Mac with every symbolic link on
// the way resolved, as a walk from the home the run holds reaches it (for
// what is said of a file, and for the console's eyes: a facility acts through
// the walk itself); none when a link leads outside the root (or `root` out of
// the home, or links loop). A link is read as the Mac reads it: an absolute
// target starts at the simulated root, a relative one at the link's folder.
std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath,
                                                      FinalLink last = FinalLink::follow);
// The same, saying in `links` what the links on the way did.
std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath, FinalLink last, PathLinks& links);
// The path of the simulated Mac of a host path under the root (as
// resolvedHostPath gives them); none for one outside it.
std::optional<std::string> macPathOf(const std::filesystem::path& host);
// Why a path of the home is refused when a link on its way leads outside the home.
inline constexpr char kLeadsOutsideTheHome[] = "a symbolic link on the way leads outside the home folder";

}  // namespace platform
