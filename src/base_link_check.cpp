// A program made of every object of base and of the public platform, and
// nothing else. That it links at all is the check: no object of base refers
// to anything a subsystem, the app or the simulation defines.
#include <cstdio>

int main() {
  std::puts("base links with the platform alone");
  return 0;
}
