// Simulation side: read back what was logged.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform::sim {

// A mark to read the messages logged after it.
std::size_t logMark();
std::vector<std::string> logSince(std::size_t mark);
// Whether messages also go to standard error (the app: yes; tests: no).
void setLogToStderr(bool on);
// Called with every message after it is stored (the console echoes them).
void setLogEcho(std::function<void(const std::string&)> echo);

// The lines the program wrote to standard output (platform/core/standard_output.h),
// in order; cleared with a fresh machine.
std::vector<std::string> standardOutput();
void clearStandardOutput();
// Called with every line written there (the console prints them).
void setStandardOutputEcho(std::function<void(const std::string&)> echo);

}  // namespace platform::sim
