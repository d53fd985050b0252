// The process's standard output (stdout): what a program writes there outside
// any log.
#pragma once

#include <string>

namespace platform {

// Writes one line to the process's standard output (thread-safe).
void writeStandardOutput(const std::string& line);

}  // namespace platform
