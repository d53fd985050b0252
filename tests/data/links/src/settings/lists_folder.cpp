// Deliberately wrong: settings/ lists folders itself, a folder and a whole
// tree, past the home the run holds.
#include <filesystem>

namespace orvane {
int fixtureCountPanes() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("panes")) count += entry.is_regular_file() ? 1 : 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("themes")) count += entry.is_directory() ? 1 : 0;
  return count;
}
}  // namespace orvane
