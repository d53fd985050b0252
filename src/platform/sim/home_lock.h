// Simulation side: one home is one Mac at a time. A run holds its home with
// the kernel's lock on `run.lock` in it, and the file names the run for a
// second one that finds the home held.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/result.h"

namespace platform::sim {

// Takes `home` for this process (letting go of the one it held before).
// Refused, the reason naming the home and why, with nothing written, when it
// cannot: another process that still runs holds it (the reason names that
// run), its `run.lock` is a symbolic link or anything but a regular file of
// one name, or no lock can be taken there (the file cannot be made or opened,
// or its file system takes no lock). The reason ends with what to do about it.
// A process that ends, killed or not, holds nothing; taking again the home
// this process holds changes nothing.
Result<void> holdHome(const std::filesystem::path& home);

// Lets go of the home this process holds, as a run that ends does: the
// holder's words go from `run.lock` first, then the lock. A process forked
// from the holder only lets go of its copy of the open file, the holder's
// lock and words staying; one that holds nothing does nothing.
void releaseHome();

// For tests: called each time a run that finds its home held has looked for
// the holder's words and found none, before it waits to look again (none:
// nothing is called). A holder that has named itself is named at once.
void onHolderNotNamedYet(std::function<void()> observer);

// Makes `words` ("process N, started TIME" and a line's end, or nothing) all
// that the open lock file `fd` says of its holder: the file is emptied first,
// then written whole, so a second run reads either no words, a part of them
// without its line's end, or all of them. What the file says is for a second
// run's error alone: a write that fails costs nothing else, and gives false.
bool writeHolderWords(int fd, std::string_view words);

}  // namespace platform::sim
