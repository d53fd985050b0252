// The program's standard output (stdout), as the simulated Mac keeps it: what
// the system writes there outside any log.
#pragma once

#include <string>

namespace platform {

// Records `line` after the lines written before it (the simulation reads them
// back) and hands it to the echo set for standard output (the console prints
// it as `stdout: LINE`); without an echo, nothing reaches the process's
// standard output. Thread-safe.
void writeStandardOutput(const std::string& line);

}  // namespace platform
