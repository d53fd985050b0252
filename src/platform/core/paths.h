// File-system stand-in: the simulated user's home folder and the simulated
// Mac's root (where "/Library/..." and "/tmp" land), and the one mapping from
// a path of the simulated Mac to a host path that every file facility uses.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
// looked at; a facility that opens, writes or lists files uses resolvedHostPath.
std::filesystem::path hostPath(const std::string& macPath);

// Whether the last part of a path is followed when it is a symbolic link (the
// folders on the way always are).
enum class FinalLink { follow, keep };

// The host path of a path of the simulated Mac with every symbolic link on
// the way resolved, so that what is checked is what is acted on; none when a
// link leads outside the root (or links loop).
std::optional<std::filesystem::path> resolvedHostPath(const std::string& macPath,
                                                      FinalLink last = FinalLink::follow);
// The same mapping for a path relative to the simulated home folder (the
// settings store's files): resolved inside the home, never above it; none when
// a link leads outside the home, or the home cannot be reached (a folder on
// its way the process may not pass through).
std::optional<std::filesystem::path> resolvedHomePath(const std::string& relativePath,
                                                      FinalLink last = FinalLink::follow);
// The same, saying in `why` why it gave none, in the words a refusal is
// logged with: kLeadsOutsideTheHome, or "permission denied on the folder
// F" for a folder F on the home's way.
std::optional<std::filesystem::path> resolvedHomePath(const std::string& relativePath, FinalLink last,
                                                      std::string& why);

// Why a resolved home path gave none when a link leads outside the home.
inline constexpr char kLeadsOutsideTheHome[] = "a symbolic link on the way leads outside the home folder";

}  // namespace platform
