// Deliberately wrong: the system writes, renames and removes files itself,
// past the home the run holds, with the C and C++ libraries' calls.
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace orvane {
void fixtureKeepNotes() {
  std::ofstream("planted.txt") << 1;
  if (std::FILE* notes = std::fopen("notes.txt", "w")) std::fclose(notes);
  std::rename("notes.txt", "kept.txt");
  std::filesystem::remove("kept.txt");
}
}  // namespace orvane
