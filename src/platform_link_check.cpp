// A program made of every object of the public platform, and nothing else.
// That it links at all is the check: no object of the ground floor refers to
// anything base, a subsystem, the app or the simulation defines.
#include <cstdio>

int main() {
  std::puts("the platform links alone");
  return 0;
}
