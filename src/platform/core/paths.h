// File-system stand-in: the simulated user's home folder and the simulated
// Mac's root (where "/Library/..." and "/tmp" land).
#pragma once

#include <filesystem>
#include <string>

namespace platform {

std::filesystem::path homeDirectory();
std::filesystem::path fileSystemRoot();
// A path of the simulated Mac ("/Library/Displays/...") as a host path under the root.
std::filesystem::path hostPath(const std::string& macPath);

}  // namespace platform
