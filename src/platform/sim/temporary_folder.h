// Simulation side: folders under the host's temporary folder for the programs
// that boot a simulated Mac (tests, benchmarks, fuzz programs) to keep its
// home in, and any other files they make. Each is named for its program and
// this process: a home is one Mac at a time, so two programs side by side, or
// one program run twice at once, never share one. Each is removed, with all it
// holds, when its owner ends.
#pragma once

#include <filesystem>
#include <string>

namespace platform::sim {

class TemporaryFolder {
 public:
  // Which folder a name gives: the one of this process (`NAME-PID`), or one
  // of its own for each object (`NAME-PID-N-RANDOM`: a count and a random
  // number follow), as a test that makes several wants.
  enum class Naming { onePerProcess, onePerObject };
  // Where it lies: under the host's temporary folder, or in memory (under
  // /dev/shm) when the host has a folder there, as a program that writes
  // files for every input wants.
  enum class Storage { temporary, memory };

  // Makes the folder, empty: one of that name that an earlier process with
  // this number left behind is emptied first.
  explicit TemporaryFolder(const std::string& name, Naming naming = Naming::onePerObject,
                           Storage storage = Storage::temporary);
  // Removes the folder with all it holds.
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The folder `NAME-PID` under the temporary folder, made empty the first time
// this process names it and removed, with all it holds, when the process ends:
// the same name gives the same folder for the whole run (a benchmark's or a
// fuzz program's home, booted afresh many times).
std::filesystem::path processFolder(const std::string& name,
                                    TemporaryFolder::Storage storage = TemporaryFolder::Storage::temporary);

}  // namespace platform::sim
