// Simulation side of the file system: fault switches for the whole-file reads
// and writes of platform/core/data_file.h.
#pragma once

namespace platform::sim {

struct FileFaults {
  bool failReads = false;    // every read finds nothing
  bool failWrites = false;   // the file (or the temporary file) cannot be created
  bool failRenames = false;  // an atomic write's final rename fails
};

void setFileFaults(const FileFaults& faults);
FileFaults fileFaults();

}  // namespace platform::sim
