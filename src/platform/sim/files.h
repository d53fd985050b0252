// Simulation side of the file system: fault switches for the whole-file reads
// and writes of platform/core/data_file.h, and a hook between the steps of
// every file the platform reads or writes (platform/core/detail/held_folder.h).
#pragma once

#include <filesystem>
#include <functional>

namespace platform::sim {

struct FileFaults {
  bool failReads = false;    // every read finds nothing
  bool failWrites = false;   // the file (or the temporary file) cannot be created
  bool failRenames = false;  // an atomic write's final rename fails
};

void setFileFaults(const FileFaults& faults);
FileFaults fileFaults();

// The steps of a file's write at which a test may act on the host (swap a
// folder for a link, spoil what was written) as another program could.
enum class FileStep {
  openingFolder,  // a folder (or a file's own last part) on a walk's way is about to be opened, one at a time (its path given)
  reading,        // a file reached by a walk is about to be opened for reading (its path given)
  written,        // a new file is written beside its place, not yet read back nor in place (its path given)
  replacing,      // a new file is about to take the place of its name (its path given)
  settingAside,   // a file that did not read is about to be moved aside (its path given)
};

// Runs `hook` at each of those steps, on the thread taking it; an empty one
// runs nothing. A fresh machine has none.
void setFileStepHook(std::function<void(FileStep, const std::filesystem::path&)> hook);

// Makes the file system one that cannot exchange two names nor rename
// without replacing (as some network file systems are): each such rename
// fails with EINVAL, and the platform takes the way of a plain rename after
// a look. A fresh machine's file system can.
void setRenameFlagsUnsupported(bool unsupported);

// Stamps the changes the stores (the settings, the owners table, the
// machine state) make from now on `seconds` earlier than the wall clock
// says, so that a test stands for a file another program put in place after
// them without waiting for the clock (0: as the clock says; a fresh machine
// has 0).
void setStoreChangeAge(double seconds);

}  // namespace platform::sim
