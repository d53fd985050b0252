// A program made of every object of the system and of the public platform, and
// nothing of the simulation. That it links at all is the check: no object of
// either refers to anything only the simulation library defines.
#include <cstdio>

int main() {
  std::puts("the system links without the simulation");
  return 0;
}
