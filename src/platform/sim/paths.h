// Simulation side of the file system's places: the simulated Mac's home and the
// root its Mac paths ("/Library/...") live under.
#pragma once

#include <filesystem>

namespace platform::sim {

void setHomeDirectory(const std::filesystem::path& home);
void setFileSystemRoot(const std::filesystem::path& root);

}  // namespace platform::sim
