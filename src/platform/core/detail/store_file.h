// Internal to the platform: the life of a store's file in the home (the
// settings, the owners table, the machine state), written once for all of
// them. The file is reached from the home held, its last link followed; it
// is read (a corrupt one set aside, one that cannot be opened left as it is
// and never written over), and the store keeps which file it last read or
// wrote. A save writes over only that file: finding another there, the
// store reads it first and puts what it changed since on top of it, at most
// kFilesFoundPerSave times a save; and the new file is exchanged in, what
// came out checked to be that file. Each store keeps only what is its own:
// how its content is read, merged and written, and the words it is named by.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/detail/home_folder.h"
#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/core/result.h"

namespace platform::core_detail {

// How many files a save reads in place of the one its store last read or
// wrote before it leaves the save to the next change: a file that is
// another each time it is read is being written by another program.
inline constexpr int kFilesFoundPerSave = 3;

// When a store's file is read: at the load, or before a save that found
// another file than the one the store last read or wrote.
enum class StoreRead { load, save };

// What a store says of its file, in its own words.
struct StoreWords {
  std::string noun;  // "Settings file"
  std::string path;  // the file as it is shown: "/home/Library/Preferences/d.plist"
  // Who last read or wrote it ("the domain d", "the machine", "this run").
  std::string reader;
  // What a person is told when the file is left as it is ("the settings
  // file P"): what goes before "could not be opened (why)".
  std::string keptNoun;
  // The folder a file set aside is shown in.
  std::filesystem::path asideFolder;
  // What the store does when its file is left as it is (after "it was left
  // as it is"), at the load or at a save.
  std::function<std::string(StoreRead)> keptTail;
  // What the store does when a corrupt file was moved aside (after "it was
  // moved to A"); `changes` names this run's own at a save.
  std::function<std::string(StoreRead, const std::string& changes)> asideTail;

  std::string subject() const { return noun + " " + path; }
};

// A store's file: how it is reached and read, and what is said of it.
struct StoreFile {
  // The walk to the file from the home held.
  std::function<Result<Reached, PathLinks>(FinalLink, MakeFolders)> reach;
  plistio::ReadLimits limits;
  StoreWords words;

  // Reads the file (its own temporary files of an earlier run removed): one
  // that gives no dictionary is found as none (not there, or corrupt and set
  // aside) or kept (one that cannot be opened, or set aside), each logged;
  // at a save, what was found is said too. `changes` names this run's own
  // changes for a save's words.
  plistio::FoundFile read(StoreRead when, const std::string& changes = {}) const;

  // What a write of the store did.
  enum class Wrote {
    settled,  // written (or removed), or failed: the save is over
    another,  // another file was found in the exchange: it is read first
  };
  // The steps of a save the store takes itself.
  struct SaveSteps {
    // The file the store last read or wrote.
    std::function<plistio::FileSeen()> seen;
    // Writes (or removes) the file where the walk leads, exchanging it in
    // only for the file `seen` names; a walk refused is a write that failed.
    std::function<Wrote(const Result<Reached, PathLinks>&, const plistio::FileSeen&)> write;
    // Reads the file found there instead and takes it, with this run's own
    // changes on top; false when the save is not to go on.
    std::function<bool()> takeFound;
    // The save gave up, another file being there each time (`why`): the
    // store keeps its changes for the next save, as for a write that failed.
    std::function<void(const std::string& why)> gaveUp;
  };
  // Saves over only the file the store last read or wrote (see above), the
  // folders on the way made as `make` says.
  void save(MakeFolders make, const SaveSteps& steps) const;
};

}  // namespace platform::core_detail
