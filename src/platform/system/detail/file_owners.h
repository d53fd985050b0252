// Internal to the platform: the owners of the simulated Mac's files. The
// files under the root belong to whoever runs the simulation; an owner an
// administrator gives a file ("root:wheel") is kept by the simulated file
// system itself, as a Mac's volume keeps it: in a table at the top of the
// root ("/.owners.plist"), so that it lasts across runs on one home, moves
// with a file that is moved and goes with one that is removed. A file's mode
// is the host file's own.
#pragma once

#include <optional>
#include <string>

#include "platform/core/detail/held_folder.h"

namespace platform::system_detail::file_owners {

// Each takes a path of the simulated Mac with its links resolved, as a walk
// from the home held reaches it (core_detail::Reached::resolved). A change
// of a command also takes `root`, the root its walks went from, held
// (core_detail::rootFolder): the change is made in that root's table, read
// and saved from it, whatever is put in its place meanwhile, as the command
// acted on that root's files.

// The owner given to the file there; none when none was. (Whether a file is
// there at all is the caller's to know.)
std::optional<std::string> ownerOf(const std::string& macPath);
// Gives the file there below `root` to `owner`.
void setOwner(const core_detail::Folder& root, const std::string& macPath, const std::string& owner);
// The same, in the table of the root the home holds when the table is read
// and saved.
void setOwner(const std::string& macPath, const std::string& owner);
// The file `file` (its device and inode) was removed from there below
// `root`: its owner goes from that root's table, unless the path names
// another file now.
void removed(const core_detail::Folder& root, const std::string& macPath, const core_detail::FileIdentity& file);
// The file or folder `from` was moved to `to` below `root`: the owners of
// it, and of everything under a folder, go with it.
void moved(const core_detail::Folder& root, const std::string& from, const std::string& to);
// Writes the table when a change is still unsaved (a write that failed: no
// room, say), as the end of a run does.
void saveUnsaved();

}  // namespace platform::system_detail::file_owners
