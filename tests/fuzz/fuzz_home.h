// Where a fuzz program keeps its simulated Mac's home: a folder under the
// temporary folder named for the program and this process, removed when the
// process ends. A home is one Mac at a time, so runs side by side (several
// jobs of one program, or two builds' checks at once) each need their own.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline std::filesystem::path fuzzHome(const std::string& name) {
  static std::filesystem::path folder;
  if (folder.empty()) {
    folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
  }
  return folder / "home";
}
