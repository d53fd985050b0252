// Files of the host, read and written whole by tests that plant them where
// the simulated Mac looks (a home's lock, a settings file, a link's target).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace orvane_test {

// What the file at `path` holds (empty when there is none).
inline std::string hostFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `bytes` to the file at `path`, its folders made first.
inline void writeHostFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace orvane_test
