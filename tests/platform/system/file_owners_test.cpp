// The file owners the simulated file system keeps for what an administrator
// installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/sim/services.h"
#include "platform/system/apple_script.h"
#include "support/fresh_machine.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The owner an administrator gives a file is kept by the simulated file
// system, as a Mac's volume keeps it: across a restart on the same home, with
// the file when it is moved, and gone with it when it is removed. The mode is
// the file's own and lasts as well.
class FileOwners : public orvane_test::FreshMachine {
 protected:
  static std::optional<Dictionary> run(const std::string& command) {
    sim::queueCredentialAnswer(true);
    auto script = AppleScript::compile("do shell script \"" + command + "\" with administrator privileges");
    if (!script) return Dictionary{};
    return script->execute();
  }
  static fs::perms mode(const std::string& macPath) {
    return fs::status(hostPath(macPath)).permissions() & fs::perms::mask;
  }
  static constexpr fs::perms k644 =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
};

TEST_F(FileOwners, AnOwnerLastsAcrossARestartMovesWithItsFileAndGoesWithIt) {
  const std::string folder = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-218d";
  const std::string file = folder + "/DisplayProductID-2401", moved = folder + "/DisplayProductID-2402";
  fs::create_directories(hostPath("/private/tmp"));
  std::ofstream(hostPath("/private/tmp/new")) << "data";
  ASSERT_EQ(run("rm -f '" + file + "' && mkdir -p '" + folder + "' && mv '/private/tmp/new' '" + file +
                "' && chown root:wheel '" + file + "' && chmod 644 '" + file + "'"),
            std::nullopt);
  EXPECT_EQ(sim::adminFileOwner(file), "root:wheel");

  startMachine();
  EXPECT_EQ(sim::adminFileOwner(file), "root:wheel");
  EXPECT_EQ(mode(file), k644);
  ASSERT_EQ(run("mv '" + file + "' '" + moved + "'"), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner(file), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner(moved), "root:wheel");
  // A file put in the place of a removed one is the user's.
  ASSERT_EQ(run("rm -f '" + moved + "'"), std::nullopt);
  std::ofstream(hostPath(moved)) << "again";
  EXPECT_EQ(sim::adminFileOwner(moved), std::nullopt);

  startMachine();
  EXPECT_EQ(sim::adminFileOwner(moved), std::nullopt);
  EXPECT_FALSE(fs::exists(hostPath("/.owners.plist"))) << "no owner is kept";
}

// A table of owners that cannot be read is logged and left as it is: every
// file reads as the user's, and an owner given meanwhile lasts for the run.
TEST_F(FileOwners, ATableThatCannotBeReadIsLeftAsItIs) {
  fs::create_directories(hostPath("/Library"));
  std::ofstream(hostPath("/Library/file")) << "data";
  for (const std::string table : {"not a property list",
                                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>/Library/file"
                                  "</string></array></plist>"}) {
    SCOPED_TRACE(table);
    startMachine();
    std::ofstream(hostPath("/.owners.plist"), std::ios::trunc) << table;
    EXPECT_EQ(sim::adminFileOwner("/Library/file"), std::nullopt);
    EXPECT_TRUE(loggedContains("File owners table /.owners.plist could not be read ("));
    ASSERT_EQ(run("chown root:wheel '/Library/file'"), std::nullopt);
    EXPECT_EQ(sim::adminFileOwner("/Library/file"), "root:wheel");
    std::ifstream in(hostPath("/.owners.plist"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), table);
  }
}

// An entry whose owner is not text costs only itself: its file reads as the
// user's and the log names it, the other owners count, and the table written
// after a change still holds it as the file did.
TEST_F(FileOwners, AnOwnerThatIsNotTextIsPassedOverAloneAndKept) {
  fs::create_directories(hostPath("/Library"));
  for (const char* file : {"/Library/kept", "/Library/new", "/y"}) std::ofstream(hostPath(file)) << "data";
  std::string error;
  ASSERT_TRUE(plistio::writeDictionary(hostPath("/.owners.plist").string(),
                                       {{"/Library/kept", Value("root:wheel")},
                                        {"/y", Value(5)},
                                        {"/Library/list", Value(Array{Value("root"), Value(1)})}},
                                       error))
      << error;
  EXPECT_EQ(sim::adminFileOwner("/Library/kept"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner("/y"), std::nullopt);
  EXPECT_TRUE(loggedContains("File owners table /.owners.plist: the owner of \"/y\" is 5, not text"));
  EXPECT_TRUE(loggedContains("the owner of \"/Library/list\" is a list, not text"));
  EXPECT_FALSE(loggedContains("could not be read"));

  ASSERT_EQ(run("chown root:wheel '/Library/new'"), std::nullopt);
  const Dictionary saved{{"/Library/kept", Value("root:wheel")},
                         {"/Library/new", Value("root:wheel")},
                         {"/y", Value(5)},
                         {"/Library/list", Value(Array{Value("root"), Value(1)})}};
  EXPECT_EQ(plistio::readDictionary(hostPath("/.owners.plist").string(), error), saved) << error;

  // The next run has the same owners; an owner given to the file replaces the entry.
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/new"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner("/y"), std::nullopt);
  ASSERT_EQ(run("chown root:wheel '/y'"), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner("/y"), "root:wheel");
}

// A path whose name begins with another's is not under it: a move from or
// onto one leaves the other's owner where it was.
TEST_F(FileOwners, AMoveCarriesTheOwnersOfThePathAndOfWhatIsUnderItAlone) {
  const std::string folder = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-218d";
  const std::string shorter = folder + "/DisplayProductID-24", longer = folder + "/DisplayProductID-2401";
  fs::create_directories(hostPath(folder));
  std::ofstream(hostPath(shorter)) << "a";
  std::ofstream(hostPath(longer)) << "b";
  ASSERT_EQ(run("chown root:wheel '" + shorter + "' && chown root:wheel '" + longer + "'"), std::nullopt);

  ASSERT_EQ(run("mv '" + shorter + "' '" + folder + "/DisplayProductID-25'"), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner(folder + "/DisplayProductID-25"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner(longer), "root:wheel") << "moving the shorter name";

  // A file of the user's moved onto the shorter name replaces what was there alone.
  fs::create_directories(hostPath("/private/tmp"));
  std::ofstream(hostPath("/private/tmp/new")) << "c";
  ASSERT_EQ(run("mv '/private/tmp/new' '" + shorter + "'"), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner(shorter), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner(longer), "root:wheel") << "moving onto the shorter name";
}

}  // namespace
