// Files read and written whole with their fault switches and bounds, and the
// one mapping of the simulated Mac's paths onto the host that every file
// facility shares.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/data_file.h"
#include "platform/core/paths.h"
#include "platform/core/property_list_file.h"
#include "platform/sim/files.h"
#include "platform/system/temporary_files.h"
#include "support/file_size_limit.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"

namespace {

namespace fs = std::filesystem;

using platform::Data;

class DataFile : public orvane_test::FreshMachine {};

TEST_F(DataFile, WholeFilesAndTheirFaults) {
  using platform::WriteMode;
  const std::string path = platform::temporaryDirectory() + "bytes.bin";
  const Data first{0x00, 0xFF, 0x0A, 0x0D};
  const Data second{1, 2, 3};
  EXPECT_FALSE(platform::dataFromFile(path));
  ASSERT_TRUE(platform::writeDataToFile(first, path, WriteMode::direct));
  EXPECT_EQ(platform::dataFromFile(path), first);
  ASSERT_TRUE(platform::writeDataToFile(second, path, WriteMode::atomically));
  EXPECT_EQ(platform::dataFromFile(path), second);
  ASSERT_TRUE(platform::writeDataToFile({}, path, WriteMode::atomically));
  EXPECT_EQ(platform::dataFromFile(path), Data{});
  // A folder and a path in a missing folder.
  EXPECT_FALSE(platform::dataFromFile(platform::temporaryDirectory()));
  EXPECT_FALSE(platform::writeDataToFile(first, "/no/such/folder/bytes.bin", WriteMode::atomically));

  // Failing writes leave the file as it was and no temporary file behind.
  ASSERT_TRUE(platform::writeDataToFile(first, path, WriteMode::direct));
  for (const auto& faults : {platform::sim::FileFaults{.failWrites = true}, platform::sim::FileFaults{.failRenames = true}}) {
    platform::sim::setFileFaults(faults);
    EXPECT_FALSE(platform::writeDataToFile(second, path, WriteMode::atomically));
    platform::sim::setFileFaults({});
    EXPECT_EQ(platform::dataFromFile(path), first);
    EXPECT_FALSE(std::filesystem::exists(platform::hostPath(path + ".orvane-write")));
  }
  // Written directly or atomically alike, a write the disk refuses leaves the
  // file whole and nothing beside it (an override written to the temporary
  // folder before it is installed among them).
  for (const auto mode : {WriteMode::direct, WriteMode::atomically}) {
    orvane_test::NoRoom full(0);
    EXPECT_FALSE(platform::writeDataToFile(Data(100, 7), path, mode));
    EXPECT_FALSE(platform::writeDataToFile(Data(100, 7), path + ".new", mode));
    full.roomAgain();
    EXPECT_EQ(platform::dataFromFile(path), first);
    EXPECT_EQ(std::distance(fs::directory_iterator(platform::hostPath(platform::temporaryDirectory())), {}), 1)
        << "no file beside it, no new file";
  }
  platform::sim::setFileFaults({.failReads = true});
  EXPECT_FALSE(platform::dataFromFile(path));
  // A fresh machine has no faults.
  startMachine();
  EXPECT_FALSE(platform::sim::fileFaults().failReads);
}

// A file read with a bound is refused when it holds more, without being read
// whole: a 3 GB sparse file costs no time.
TEST_F(DataFile, ABoundedReadRefusesALargerFileWithoutReadingIt) {
  const std::string path = platform::temporaryDirectory() + "bytes.bin";
  const Data four{1, 2, 3, 4};
  ASSERT_TRUE(platform::writeDataToFile(four, path, platform::WriteMode::direct));
  EXPECT_EQ(platform::dataFromFile(path, 4), four);
  EXPECT_EQ(platform::dataFromFile(path, 5), four);
  EXPECT_FALSE(platform::dataFromFile(path, 3));
  fs::resize_file(platform::hostPath(path), 3ull << 30);
  EXPECT_FALSE(platform::dataFromFile(path, 32768));
}

// Every file facility maps a path the same way: ".." never leaves the root,
// a link is read as the Mac reads it (an absolute target from the root), and
// a link that climbs out of the root is refused with the facility's usual
// failure, while a link that stays inside works.
TEST_F(DataFile, PathsNeverLeaveTheSimulatedRoot) {
  orvane_test::TempDir outside;
  std::ofstream(outside.path() / "secret.plist") << "<plist><dict><key>k</key><true/></dict></plist>";
  const Data bytes{1, 2, 3};
  // Above the root is the root: the host folder's own path lands under it.
  const std::string climbing = "/../../../../.." + outside.path().string();
  fs::create_directories(platform::hostPath(outside.path().string()));
  ASSERT_TRUE(platform::writeDataToFile(bytes, climbing + "/x.bin", platform::WriteMode::atomically));
  EXPECT_FALSE(fs::exists(outside.path() / "x.bin"));
  EXPECT_EQ(platform::dataFromFile(outside.path().string() + "/x.bin"), bytes);
  EXPECT_FALSE(platform::dataFromFile(climbing + "/secret.plist"));
  EXPECT_FALSE(platform::dictionaryFromFile(climbing + "/secret.plist"));

  // Links under /Users that climb out of the root (to the host folder, to a
  // file there, high above), one that stays inside, and absolute ones, which
  // name places of the Mac: the host folder's path is a folder under the root.
  fs::create_directories(platform::hostPath("/Users/me/real"));
  std::ofstream(platform::hostPath("/Users/me/real/inside.bin")) << "in";
  const fs::path me = platform::hostPath("/Users/me");
  fs::create_directory_symlink(fs::relative(outside.path(), me), me / "out");
  fs::create_directory_symlink("../../../../../../../../..", me / "up");
  fs::create_symlink(fs::relative(outside.path() / "secret.plist", me), me / "secret.plist");
  fs::create_symlink(fs::relative(outside.path() / "made.bin", me), me / "made.bin");
  fs::create_directory_symlink("real", me / "same");
  fs::create_directory_symlink("/Users/me/real", me / "absolute");
  fs::create_directory_symlink(outside.path(), me / "host");
  const std::vector<std::string> leaving = {"/Users/me/out/secret.plist", "/Users/me/secret.plist",
                                            "/Users/me/up/" + outside.path().relative_path().string() + "/secret.plist"};
  for (const auto& path : leaving) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(platform::resolvedHostPath(path));
    EXPECT_FALSE(platform::dataFromFile(path));
    EXPECT_FALSE(platform::dictionaryFromFile(path));
  }
  for (const auto mode : {platform::WriteMode::direct, platform::WriteMode::atomically}) {
    EXPECT_FALSE(platform::writeDataToFile(bytes, "/Users/me/out/x.bin", mode));
    EXPECT_FALSE(platform::writeDataToFile(bytes, "/Users/me/made.bin", mode));
  }
  EXPECT_FALSE(fs::exists(outside.path() / "x.bin"));
  EXPECT_FALSE(fs::exists(outside.path() / "made.bin"));
  EXPECT_EQ(platform::dataFromFile("/Users/me/same/inside.bin"), (Data{'i', 'n'}));
  EXPECT_TRUE(platform::writeDataToFile(bytes, "/Users/me/same/../real/y.bin", platform::WriteMode::atomically));
  EXPECT_EQ(platform::dataFromFile("/Users/me/real/y.bin"), bytes);
  EXPECT_EQ(platform::dataFromFile("/Users/me/absolute/inside.bin"), (Data{'i', 'n'}));
  // The host folder's path read as the Mac's: the file written there before, not the host's secret.
  EXPECT_EQ(platform::dataFromFile("/Users/me/host/x.bin"), bytes);
  EXPECT_FALSE(platform::dataFromFile("/Users/me/host/secret.plist"));
  EXPECT_TRUE(platform::writeDataToFile(bytes, "/Users/me/host/z.bin", platform::WriteMode::direct));
  EXPECT_FALSE(fs::exists(outside.path() / "z.bin"));
  EXPECT_EQ(platform::dataFromFile(climbing + "/z.bin"), bytes);
  // A loop of links is refused, not followed for ever.
  fs::create_symlink("loop2", platform::hostPath("/Users/me/loop1"));
  fs::create_symlink("loop1", platform::hostPath("/Users/me/loop2"));
  EXPECT_FALSE(platform::resolvedHostPath("/Users/me/loop1/x"));
}

// What the links on a path did, in words for a log line: one that leads
// nowhere leaves the path (its file is not there), one round a loop or out of
// the root leaves none.
TEST_F(DataFile, ThePathsLinksSayWhatTheyDid) {
  fs::create_directories(platform::hostPath("/a/real"));
  const fs::path a = platform::hostPath("/a");
  fs::create_directory_symlink("/a/real", a / "absolute");
  fs::create_symlink("/a/none", a / "dangling");
  fs::create_directory_symlink("gone", a / "folder");
  fs::create_symlink("self", a / "self");
  fs::create_directory_symlink("../../../../../../../..", a / "out");
  // A target that ends in "/" names a folder: one that is not there, or a
  // file, is no path (never a file written with the folder's name).
  fs::create_symlink("gone/", a / "slash");
  std::ofstream(a / "plain") << "a file";
  fs::create_symlink("plain/", a / "fileslash");
  fs::create_directory_symlink("real/", a / "folderslash");
  const struct {
    std::string path;
    bool resolves;
    platform::PathLinks::Trouble trouble;
    std::string why;
  } cases[] = {
      {"/a/absolute/f", true, platform::PathLinks::Trouble::none, ""},
      {"/a/dangling", true, platform::PathLinks::Trouble::dangling,
       "the symbolic link /a/dangling leads to /a/none, where there is nothing"},
      {"/a/folder/f", true, platform::PathLinks::Trouble::dangling,
       "the symbolic link /a/folder leads to gone, where there is nothing"},
      {"/a/self", false, platform::PathLinks::Trouble::loop, "the symbolic link /a/self leads round a loop of links"},
      {"/a/out/f", false, platform::PathLinks::Trouble::leadsOutside,
       "a symbolic link on the way leads outside the root"},
      {"/a/slash", false, platform::PathLinks::Trouble::notAFolder,
       "the symbolic link /a/slash leads to gone/, which names no folder"},
      {"/a/fileslash", false, platform::PathLinks::Trouble::notAFolder,
       "the symbolic link /a/fileslash leads to plain/, which names no folder"},
      {"/a/folderslash/f", true, platform::PathLinks::Trouble::none, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    platform::PathLinks links;
    const auto host = platform::resolvedHostPath(c.path, platform::FinalLink::follow, links);
    EXPECT_EQ(host.has_value(), c.resolves);
    EXPECT_EQ(links.trouble, c.trouble);
    EXPECT_EQ(links.why(), c.why);
  }
  EXPECT_FALSE(platform::writeDataToFile(Data{1}, "/a/slash", platform::WriteMode::atomically));
  EXPECT_TRUE(loggedContains("the symbolic link /a/slash leads to gone/, which names no folder"));
  EXPECT_FALSE(fs::exists(a / "gone")) << "no file written with the folder's name";
  EXPECT_FALSE(platform::writeDataToFile(Data{1}, "/a/fileslash", platform::WriteMode::atomically));
  EXPECT_EQ(orvane_test::hostFileBytes(a / "plain"), "a file");
  const auto resolved = platform::resolvedHostPath("/a/absolute/f");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, fs::weakly_canonical(a / "real") / "f");
  EXPECT_EQ(platform::macPathOf(*resolved), "/a/real/f");
}

}  // namespace
