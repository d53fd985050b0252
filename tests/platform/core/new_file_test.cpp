// A file is never made or written through a link someone put where it goes:
// a save's temporary file, a file written whole, a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/core/data_file.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/pictures.h"
#include "platform/widgets/menu.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class WrittenFilesLinks : public orvane_test::FreshMachine {
 protected:
  static std::string bytesOf(const fs::path& path) { return orvane_test::hostFileBytes(path); }
  static void writeFile(const fs::path& path, const std::string& bytes) { orvane_test::writeHostFile(path, bytes); }
  static std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  // The links a writer may find at the name of its temporary file, each
  // with the place it leads to: a file outside the home or inside it
  // (holding "precious"), nothing outside or inside, or itself.
  struct Link {
    const char* name;
    fs::path target;
    bool fileThere;
  };
  std::vector<Link> links() const {
    return {{"to a file outside the home", home() / "outside.txt", true},
            {"to a file inside the home", homeDirectory() / "inside.txt", true},
            {"to nothing outside the home", home() / "none.txt", false},
            {"to nothing inside the home", homeDirectory() / "none.txt", false},
            {"round a loop", "", false}};
  }
  // Puts `link` at `at` (a link round a loop leads to itself).
  static void plant(const Link& link, const fs::path& at) {
    if (link.fileThere) writeFile(link.target, "precious");
    fs::create_directories(at.parent_path());
    fs::create_symlink(link.target.empty() ? at.filename() : link.target, at);
  }
  // The link is still there as it was, and what it leads to is untouched.
  static void expectUntouched(const Link& link, const fs::path& at) {
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(at)));
    EXPECT_EQ(fs::read_symlink(at), link.target.empty() ? at.filename() : link.target);
    if (link.fileThere) {
      EXPECT_EQ(bytesOf(link.target), "precious");
    } else if (!link.target.empty()) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(link.target))) << "nothing made where a dangling link leads";
    }
  }
};

// The settings store's save and a file written whole go to a temporary file
// beside their place, named for the process (the settings) or the file (a
// whole write). A link at that name, whatever it leads to, is left as it
// is and never written through: the write goes to a file made new under
// the next name, which replaces the file, and nothing else is left beside it.
TEST_F(WrittenFilesLinks, ALinkAtATemporaryFilesNameIsNeverWrittenThrough) {
  auto& defaults = UserDefaults::standard();
  const fs::path settings = defaults.filePath();
  const std::string exported = "/Users/Shared/edid.bin";
  const fs::path exportedHost = hostPath(exported);
  std::int64_t value = 0;
  for (const Link& link : links()) {
    SCOPED_TRACE(link.name);
    ++value;
    const fs::path settingsAside = settings.string() + ".tmp." + std::to_string(::getpid());
    plant(link, settingsAside);
    defaults.set("a", Value(value));
    ASSERT_TRUE(defaults.synchronize());
    defaults.reload();
    EXPECT_EQ(defaults.integerForKey("a"), value);
    expectUntouched(link, settingsAside);
    EXPECT_EQ(namesIn(settings.parent_path()),
              (std::set<std::string>{settings.filename().string(), settingsAside.filename().string()}));
    fs::remove(settingsAside);

    const fs::path exportAside = exportedHost.string() + ".orvane-write";
    plant(link, exportAside);
    const Data bytes(static_cast<std::size_t>(value), 0x5A);
    ASSERT_TRUE(writeDataToFile(bytes, exported, WriteMode::atomically));
    EXPECT_EQ(dataFromFile(exported), bytes);
    expectUntouched(link, exportAside);
    EXPECT_EQ(namesIn(exportedHost.parent_path()),
              (std::set<std::string>{exportedHost.filename().string(), exportAside.filename().string()}));
    fs::remove(exportAside);
  }
}

// A picture is written where it is asked for, but never through a link
// there: the link is refused with the reason, and what it leads to is untouched.
TEST_F(WrittenFilesLinks, APictureIsNeverWrittenThroughALink) {
  Menu menu;
  std::string why;
  const fs::path plain = home() / "menu.png";
  ASSERT_TRUE(sim::writeMenuPicture(menu, plain.string(), why)) << why;
  EXPECT_EQ(bytesOf(plain).substr(1, 3), "PNG");
  for (const Link& link : links()) {
    SCOPED_TRACE(link.name);
    const fs::path at = home() / "pictures" / "menu.png";
    fs::remove_all(at.parent_path());
    plant(link, at);
    EXPECT_FALSE(sim::writeMenuPicture(menu, at.string(), why));
    EXPECT_EQ(why, at.string() + ": cannot write the picture: it is a symbolic link, and a file is never written through one");
    expectUntouched(link, at);
  }
}

}  // namespace
