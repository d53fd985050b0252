// Deliberately wrong: display/ lists folders and walks trees with the C
// library itself, past the home the run holds: a folder read entry by entry
// and at once, the names a pattern matches, and a tree walked three ways.
#include <dirent.h>
#include <fts.h>
#include <ftw.h>
#include <glob.h>
#include <wordexp.h>

namespace orvane {
namespace {
int countEntry(const char*, const struct stat*, int, struct FTW*) { return 0; }
int countFile(const char*, const struct stat*, int) { return 0; }
}  // namespace

int fixtureCountProfiles() {
  int count = 0;
  if (DIR* dir = ::opendir("profiles")) {
    while (::readdir(dir)) ++count;
    ::closedir(dir);
  }
  struct dirent** names = nullptr;
  count += ::scandir("profiles", &names, nullptr, nullptr);
  glob_t matched{};
  if (::glob("profiles/*.icc", 0, nullptr, &matched) == 0) count += static_cast<int>(matched.gl_pathc);
  ::globfree(&matched);
  wordexp_t words{};
  if (::wordexp("profiles/*.icc", &words, WRDE_NOCMD) == 0) count += static_cast<int>(words.we_wordc);
  ::wordfree(&words);
  count += ::ftw("profiles", countFile, 8);
  count += ::nftw("profiles", countEntry, 8, FTW_PHYS);
  char profiles[] = "profiles";
  char* roots[] = {profiles, nullptr};
  if (FTS* tree = ::fts_open(roots, FTS_PHYSICAL, nullptr)) {
    while (::fts_read(tree)) ++count;
    ::fts_close(tree);
  }
  return count;
}
}  // namespace orvane
