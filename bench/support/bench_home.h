// Where a benchmark keeps its simulated Mac's home: a folder under the
// temporary folder named for the benchmark and this process. A home is one
// Mac at a time, so two benchmarks run side by side, or one benchmark run
// twice at once, each need a folder of their own.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace orvane_bench {

// The homes this process has named, removed when its benchmarks are done.
inline std::vector<std::filesystem::path>& benchHomes() {
  static std::vector<std::filesystem::path> homes;
  return homes;
}

inline std::filesystem::path benchHome(const std::string& name) {
  auto home = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  auto& homes = benchHomes();
  if (std::find(homes.begin(), homes.end(), home) == homes.end()) homes.push_back(home);
  return home;
}

inline void removeBenchHomes() {
  std::error_code ignored;
  for (const auto& home : benchHomes()) std::filesystem::remove_all(home, ignored);
  benchHomes().clear();
}

}  // namespace orvane_bench
