// Simulation side of the file system's places: the simulated Mac's home (the
// root its Mac paths, "/Library/...", live under is the folder `root` in it).
#pragma once

#include <filesystem>

namespace platform::sim {

void setHomeDirectory(const std::filesystem::path& home);

}  // namespace platform::sim
