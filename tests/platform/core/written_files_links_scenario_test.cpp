// A file is never made or written through a link someone put where it goes:
// a save's temporary file, a file written whole, a picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "platform/core/data_file.h"
#include "platform/core/paths.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/machine.h"
#include "platform/sim/pictures.h"
#include "platform/sim/reset.h"
#include "platform/widgets/menu.h"
#include "support/file_size_limit.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"
#include "support/results.h"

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

// A settings file or the machine state that is a link inside the home (to
// the home's own run.lock, or to a document of the simulated Mac) and does
// not read is itself moved aside, never what it names: the lock stays the
// file it was, with its words, and still holds the home (a second run is
// refused); the document stays where it is, as it was; and the file is
// written anew at its own name.
TEST_F(WrittenFilesLinks, ALinkThatDoesNotReadIsMovedAsideNeverWhatItNames) {
  const fs::path homeFolder = homeDirectory();
  const fs::path lock = homeFolder / "run.lock";
  const fs::path document = homeFolder / "root/Users/Shared/notes.txt";
  writeFile(document, "a document");
  auto& d = UserDefaults::standard();
  const std::string machine = std::string(ORVANE_SOURCE_DIR) + "/machines/default.json";
  struct File {
    const char* name;
    fs::path path;
    std::function<void()> readAndSave;
  };
  const File files[] = {
      {"the settings file", d.filePath(),
       [&] {
         d.reload();
         d.set("a", Value(1));
         EXPECT_TRUE(d.synchronize());
       }},
      {"the machine state", homeFolder / sim::kMachineStateFile,
       [&] {
         sim::FreshMachineOptions options;
         options.home = homeFolder;
         options.keptState = sim::KeptState::restore;
         sim::freshMachine(options);
         bootMachineFile(machine);
         sim::saveMachineState();
       }},
  };
  const struct {
    const char* name;
    fs::path path;
    std::string why;
  } targets[] = {
      {"the home's run.lock", lock,
       "it names " + lock.string() + ", the lock that holds the home, which nothing but the lock opens"},
      {"a document of the simulated Mac", document, "not a property list"},
  };
  struct stat lockBefore {};
  ASSERT_EQ(::lstat(lock.c_str(), &lockBefore), 0);
  const std::string lockWords = bytesOf(lock);
  for (const File& file : files) {
    for (const auto& target : targets) {
      SCOPED_TRACE(std::string(file.name) + " a link to " + target.name);
      const fs::path aside = file.path.string() + ".corrupt";
      fs::remove(file.path);
      fs::remove(aside);
      fs::create_directories(file.path.parent_path());
      fs::create_symlink(target.path, file.path);
      markLog();
      file.readAndSave();
      EXPECT_TRUE(loggedContains("could not be read (" + target.why + "); it was moved to " + aside.string()));
      ASSERT_TRUE(fs::is_symlink(fs::symlink_status(aside))) << "the link itself is moved aside";
      EXPECT_EQ(fs::read_symlink(aside), target.path);
      EXPECT_EQ(fs::symlink_status(file.path).type(), fs::file_type::regular) << "written anew at its own name";
      struct stat lockNow {};
      ASSERT_EQ(::lstat(lock.c_str(), &lockNow), 0) << "the lock is where it was";
      EXPECT_EQ(lockNow.st_ino, lockBefore.st_ino);
      EXPECT_EQ(bytesOf(lock), lockWords);
      EXPECT_TRUE(orvane_test::hostFileLocked(lock)) << "a second run is refused";
      EXPECT_EQ(bytesOf(document), "a document");
    }
  }
}

// A picture is written where it is asked for, but never through a link
// there: the link is refused with the reason, and what it leads to is untouched.
TEST_F(WrittenFilesLinks, APictureIsNeverWrittenThroughALink) {
  Menu menu;
  const fs::path plain = home() / "menu.png";
  ASSERT_TRUE(orvane_test::succeeded(sim::writeMenuPicture(menu, plain.string())));
  EXPECT_EQ(bytesOf(plain).substr(1, 3), "PNG");
  for (const Link& link : links()) {
    SCOPED_TRACE(link.name);
    const fs::path at = home() / "pictures" / "menu.png";
    fs::remove_all(at.parent_path());
    plant(link, at);
    const auto written = sim::writeMenuPicture(menu, at.string());
    EXPECT_FALSE(written);
    EXPECT_EQ(orvane_test::reasonOf(written),
              at.string() + ": cannot write the picture: it is a symbolic link, and a file is never written through one");
    expectUntouched(link, at);
  }
}

// A picture is written only into a regular file: a FIFO, a socket or a
// folder at its path is named as what it is and left as it is, and the
// home's run.lock is the lock's alone.
TEST_F(WrittenFilesLinks, APictureIsWrittenOnlyIntoARegularFile) {
  Menu menu;
  const fs::path at = home() / "odd" / "menu.png";
  const struct {
    const char* kind;
    std::function<void()> make;
    fs::file_type type;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }, fs::file_type::fifo},
      {"a socket", [&] { ASSERT_TRUE(orvane_test::makeHostSocket(at)); }, fs::file_type::socket},
      {"a folder", [&] { fs::create_directory(at); }, fs::file_type::directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    fs::remove_all(at.parent_path());
    fs::create_directories(at.parent_path());
    c.make();
    const auto written = sim::writeMenuPicture(menu, at.string());
    EXPECT_FALSE(written);
    EXPECT_EQ(orvane_test::reasonOf(written),
              at.string() + ": cannot write the picture: it is " + c.kind + ", not a regular file");
    EXPECT_EQ(fs::symlink_status(at).type(), c.type);
  }
  const fs::path lock = homeDirectory() / "run.lock";
  const std::string words = bytesOf(lock);
  const auto written = sim::writeMenuPicture(menu, lock.string());
  EXPECT_FALSE(written);
  EXPECT_EQ(orvane_test::reasonOf(written), lock.string() + ": cannot write the picture: it names " + lock.string() +
                                                ", the lock that holds the home, which nothing but the lock opens");
  EXPECT_EQ(bytesOf(lock), words);
  EXPECT_TRUE(orvane_test::hostFileLocked(lock));
}

// A picture written over goes to a file beside it that then takes its
// place: a write the disk refuses leaves the earlier picture byte for byte
// and nothing beside it, a refused picture at a new name leaves no file at
// all, and another name of the earlier picture (a hard link) keeps its bytes.
TEST_F(WrittenFilesLinks, APictureWrittenOverIsReplacedWholeOrNotAtAll) {
  Menu menu;
  const fs::path folder = home() / "pictures";
  const fs::path at = folder / "menu.png", other = folder / "other-name.png", fresh = folder / "new.png";
  fs::create_directories(folder);
  writeFile(at, "an earlier picture");
  ::chmod(at.c_str(), 0600);
  {
    orvane_test::NoRoom full(0);
    EXPECT_FALSE(sim::writeMenuPicture(menu, at.string()));
    EXPECT_FALSE(sim::writeMenuPicture(menu, fresh.string()));
  }
  EXPECT_EQ(bytesOf(at), "an earlier picture");
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"menu.png"})) << "nothing left beside it, no new file";

  fs::create_hard_link(at, other);
  ASSERT_TRUE(orvane_test::succeeded(sim::writeMenuPicture(menu, at.string())));
  EXPECT_EQ(bytesOf(at).substr(1, 3), "PNG");
  EXPECT_EQ(bytesOf(other), "an earlier picture") << "the other name keeps its bytes";
  EXPECT_EQ(fs::status(at).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write)
      << "the picture keeps the mode of the one it replaced";
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"menu.png", "other-name.png"}));
}

}  // namespace
