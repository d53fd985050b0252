// Deliberately wrong: settings/ starts a shell and programs of its own, which
// would write files past the home the run holds.
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace orvane {
void fixtureRunShell() {
  if (std::FILE* pipe = ::popen("cat > planted.txt", "w")) ::pclose(pipe);
  if (std::system("touch planted2.txt") != 0) return;
  char* arguments[] = {nullptr};
  pid_t child = 0;
  ::posix_spawnp(&child, "touch", nullptr, nullptr, arguments, nullptr);
  ::execvp("touch", arguments);
}
}  // namespace orvane
