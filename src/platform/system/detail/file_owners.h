// Internal to the platform: the owners of the simulated Mac's files. The
// files under the root belong to whoever runs the simulation; an owner an
// administrator gives a file ("root:wheel") is kept by the simulated file
// system itself, as a Mac's volume keeps it: in a table at the top of the
// root ("/.owners.plist"), so that it lasts across runs on one home, moves
// with a file that is moved and goes with one that is removed. A file's mode
// is the host file's own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::file_owners {

// Each takes a host path under the root with its links resolved, as
// resolvedHostPath gives it.

// The owner given to the file there; none when none was (or the file is gone).
std::optional<std::string> ownerOf(const std::filesystem::path& host);
// Gives the file there to `owner`.
void setOwner(const std::filesystem::path& host, const std::string& owner);
// The file there was removed.
void removed(const std::filesystem::path& host);
// The file or folder `from` was moved to `to`: the owners of it, and of
// everything under a folder, go with it.
void moved(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::file_owners
