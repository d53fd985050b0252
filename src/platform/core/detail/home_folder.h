// Internal to the platform: the home the run holds, and the one way from it
// to any file of the run. The home is opened once, at start, one folder at a
// time without following a link (the run's lock is taken in it); every later
// file step (the settings, the machine state, the owners table, every file of
// the simulated Mac under `root/`) walks from that open folder, one folder at
// a time, each opened without following a link, and a link found on the way
// is read and resolved by the walk itself. So a home swapped for a link, or a
// folder under it swapped while a walk goes on, sends nothing elsewhere, and
// a link that leads out of the home (or out of the root, for a path of the
// simulated Mac) is refused.
#pragma once

#include <filesystem>
#include <string>

#include "platform/core/detail/held_folder.h"
#include "platform/core/paths.h"
#include "platform/core/result.h"

namespace platform::core_detail {

// Makes `home` (a folder opened one folder at a time along its canonical
// path) the home every file step of the run starts from, until it is let go of.
void holdHomeFolder(Folder home);
// Lets go of it: from then on no file of the home is reached at all.
void letGoOfHomeFolder();
// Whether `fd` is the home held now (the same folder, whatever its name).
bool isHeldHome(int fd);
// The path the home held was opened by (its canonical path), by which its
// files and folders are named in what is said of them (a folder on a walk's
// way is named under it too); the home as given while none is held.
std::filesystem::path heldHomePath();

// What a walk reached.
struct Reached {
  // The file (its own last part followed when that is a link and the walk
  // was asked to follow it): its folder held open, and its name there. When
  // a folder on its way is not there (or is no folder), the folder is not
  // open and says why.
  Place place;
  // The path's own last part, in its folder: a link itself when it is one.
  Place own;
  // The path below its top with every link resolved ("/a/b"; "/" for the
  // top itself): of the simulated Mac's root, the path of the Mac.
  std::string resolved;
  // A link on the way that leads to nothing (the walk still reaches its place).
  PathLinks links;
};

// A path relative to the home (the settings store's files, the machine
// state), every link on its way resolved inside the home; a link's absolute
// target is a host path. Refused, in the words it is logged with
// (kLeadsOutsideTheHome), when a link leads out of the home, round a loop,
// or no home is held. With MakeFolders::yes the folders missing on its way
// are made: never the file at its end, nor the one a link there leads to.
Result<Reached, PathLinks> reachInHome(const std::string& relativePath, FinalLink last, MakeFolders make);
// A path of the simulated Mac ("/Library/..."), below the home's `root`
// folder: a link's absolute target starts at the root, a relative one at the
// link's folder. Refused, saying why (PathLinks::why), when a link leads out
// of the root (or `root` itself out of the home), round a loop, or no home
// is held. Folders are made as reachInHome makes them.
Result<Reached, PathLinks> reachInRoot(const std::string& macPath, FinalLink last, MakeFolders make);
// The simulated Mac's root (the home's folder `root`), held open, so that
// several steps act in one root whatever is put in its place meanwhile; one
// that is not there is not open and says why. Refused as reachInRoot is.
Result<Folder, PathLinks> rootFolder(MakeFolders make);
// A path of the simulated Mac below `root` (rootFolder's), as reachInRoot
// reaches it below the root the home holds now.
Result<Reached, PathLinks> reachInRoot(const Folder& root, const std::string& macPath, FinalLink last,
                                       MakeFolders make);
// The folder at a path of the simulated Mac, held open (made, with the
// folders on its way, when asked); refused as reachInRoot is. One that is not
// there (or is no folder) is not open and says why.
Result<Folder, PathLinks> folderInRoot(const std::string& macPath, MakeFolders make);
// The same below `root` (rootFolder's).
Result<Folder, PathLinks> folderInRoot(const Folder& root, const std::string& macPath, MakeFolders make);

}  // namespace platform::core_detail
