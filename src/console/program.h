// The `orvane` program: the console on the standard streams.
#pragma once

namespace orvane::console {

// Runs the program with its command line; `sourceDir` is the source tree it
// was built from (where machines/default.json is found when nothing nearer
// the program has it). Answers the exit status.
int run(int argc, char** argv, const char* sourceDir = nullptr);

}  // namespace orvane::console
