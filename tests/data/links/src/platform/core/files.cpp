// The platform reaches files itself, as it must: nothing wrong.
#include <cstdio>
#include <fstream>

namespace platform {
void fixtureWriteFile() {
  std::ofstream("file.txt") << 1;
  std::rename("file.txt", "moved.txt");
}
}  // namespace platform
