// Temporary-files stand-in: the user's temporary folder (inside the simulated
// Mac's file system) and fresh UUID strings.
#pragma once

#include <string>

namespace platform {

// The user's temporary folder as a path of the simulated Mac, ending in "/";
// it exists (under the simulated root, see hostPath).
std::string temporaryDirectory();
// A new random UUID as upper-case canonical text ("8-4-4-4-12" hexadecimal digits).
std::string newUUIDString();

}  // namespace platform
