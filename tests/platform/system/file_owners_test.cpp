// The file owners the simulated file system keeps for what an administrator
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/detail/plist_io.h"
#include "platform/core/paths.h"
#include "platform/sim/files.h"
#include "platform/sim/services.h"
#include "platform/system/apple_script.h"
#include "platform/core/detail/home_folder.h"
#include "platform/system/detail/file_owners.h"
#include "platform/sim/reset.h"
#include "support/file_size_limit.h"
#include "support/fresh_machine.h"
#include "support/host_files.h"
#include "support/property_lists.h"
#include "support/results.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// A table of one owner, as a binary property list.
std::string oneEntry(const std::string& path, const std::string& owner) {
  orvane_test::BinaryPlistBuilder b;
  return b.bytes(b.dictionary({{b.ascii(path), b.ascii(owner)}}));
}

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

// A table that is not a property list is set aside, as a corrupt settings
// file is, and the table starts empty: its files read as the user's, and an
// owner given afterwards lasts across a restart. A table that cannot be
// opened (a folder in its place) is left as it is, and an owner given
// meanwhile lasts for the run alone.
TEST_F(FileOwners, ACorruptTableIsSetAsideAndOneThatCannotBeOpenedIsLeftAsItIs) {
  fs::create_directories(hostPath("/Library"));
  std::ofstream(hostPath("/Library/file")) << "data";
  for (const std::string table : {"not a property list",
                                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>/Library/file"
                                  "</string></array></plist>"}) {
    SCOPED_TRACE(table);
    fs::remove(hostPath("/.owners.plist.corrupt"));
    startMachine();
    std::ofstream(hostPath("/.owners.plist"), std::ios::trunc) << table;
    EXPECT_EQ(sim::adminFileOwner("/Library/file"), std::nullopt);
    EXPECT_TRUE(loggedContains("File owners table /.owners.plist could not be read ("));
    EXPECT_TRUE(loggedContains("it was moved to /.owners.plist.corrupt, every file it named reads as the user's, "
                               "and the table starts empty"));
    EXPECT_EQ(orvane_test::hostFileBytes(hostPath("/.owners.plist.corrupt")), table);
    ASSERT_EQ(run("chown root:wheel '/Library/file'"), std::nullopt);
    startMachine();
    EXPECT_EQ(sim::adminFileOwner("/Library/file"), "root:wheel") << "the owner given lasts";
    fs::remove(hostPath("/.owners.plist"));
  }

  fs::remove(hostPath("/.owners.plist.corrupt"));
  startMachine();
  fs::create_directory(hostPath("/.owners.plist"));
  ASSERT_EQ(run("chown root:wheel '/Library/file'"), std::nullopt);
  EXPECT_TRUE(loggedContains("File owners table /.owners.plist could not be opened (it is a folder, not a regular "
                             "file); it was left as it is"));
  EXPECT_EQ(sim::adminFileOwner("/Library/file"), "root:wheel");
  EXPECT_TRUE(fs::is_directory(hostPath("/.owners.plist")));
  EXPECT_FALSE(fs::exists(hostPath("/.owners.plist.corrupt")));
}

// A write of the table that a full disk refuses is kept unsaved and tried
// again: with the next change, or at the end of the run once there is room,
// though nothing changed after; the owner then lasts across a restart.
TEST_F(FileOwners, ATableTheDiskRefusedIsWrittenByTheNextChangeOrTheEnd) {
  fs::create_directories(hostPath("/Library"));
  for (const char* file : {"/Library/first", "/Library/second"}) std::ofstream(hostPath(file)) << "data";
  {
    orvane_test::NoRoom full(0);
    ASSERT_EQ(run("chown root:wheel '/Library/first'"), std::nullopt);
    EXPECT_TRUE(loggedContains("File owners table /.owners.plist could not be written ("));
    full.roomAgain();
    sim::endMachine();
  }
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/first"), "root:wheel") << "written at the end of the run";
  {
    orvane_test::NoRoom full(0);
    ASSERT_EQ(run("chown root:wheel '/Library/second'"), std::nullopt);
  }
  ASSERT_EQ(run("chmod 644 '/Library/second'"), std::nullopt);
  fs::create_directories(hostPath("/Users"));
  std::ofstream(hostPath("/Users/third")) << "data";
  ASSERT_EQ(run("chown root:wheel '/Users/third'"), std::nullopt);
  startMachine();
  for (const char* file : {"/Library/first", "/Library/second", "/Users/third"})
    EXPECT_EQ(sim::adminFileOwner(file), "root:wheel") << file << ": written with the next change";
}

// An entry whose owner is not text costs only itself: its file reads as the
// user's and the log names it, the other owners count, and the table written
// after a change still holds it as the file did.
TEST_F(FileOwners, AnOwnerThatIsNotTextIsPassedOverAloneAndKept) {
  fs::create_directories(hostPath("/Library"));
  for (const char* file : {"/Library/kept", "/Library/new", "/y"}) std::ofstream(hostPath(file)) << "data";
  ASSERT_TRUE(orvane_test::succeeded(core_detail::plistio::writeDictionary(
      hostPath("/.owners.plist").string(), {{"/Library/kept", Value("root:wheel")},
                                            {"/y", Value(5)},
                                            {"/Library/list", Value(Array{Value("root"), Value(1)})}})));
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
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(hostPath("/.owners.plist").string())), saved);

  // The next run has the same owners; an owner given to the file replaces the entry.
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/new"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner("/y"), std::nullopt);
  ASSERT_EQ(run("chown root:wheel '/y'"), std::nullopt);
  EXPECT_EQ(sim::adminFileOwner("/y"), "root:wheel");
}

// An entry of the table that the reader leaves out (a list nested 100 deep,
// a UID, a null, an integer beyond 64 bits, a key that repeats, a key that
// is not text) is no owner: its file reads as the user's, one log line names
// them all, and the table is saved with the owners given later and each such
// entry as the file held it, across a restart. An owner given to its path,
// a removal and a move end such an entry, as they end any other.
TEST_F(FileOwners, AnEntryTheReaderLeavesOutIsKeptAsTheTableHeldIt) {
  orvane_test::BinaryPlistBuilder b;
  auto deep = b.array({});
  for (int i = 1; i < 100; ++i) deep = b.array({deep});
  const auto root = b.dictionary({{b.ascii("/Library/kept"), b.ascii("root:wheel")},
                                  {b.ascii("/Library/deep"), deep},
                                  {b.ascii("/Library/uid"), b.uid(7)},
                                  {b.ascii("/Library/null"), b.null()},
                                  {b.ascii("/Library/big"), b.wideInteger(1, 0)},
                                  {b.ascii("/Library/twice"), b.ascii("root:wheel")},
                                  {b.integer(5, 1), b.ascii("root:wheel")},
                                  {b.ascii("/Library/twice"), b.ascii("root:admin")}});
  const std::string table = b.bytes(root);
  const std::vector<std::string> leftOut = {"/Library/deep", "/Library/uid", "/Library/null", "/Library/big",
                                            "/Library/twice"};
  fs::create_directories(hostPath("/Library"));
  for (const std::string& file : leftOut) std::ofstream(hostPath(file)) << "data";
  for (const char* file : {"/Library/kept", "/Library/new"}) std::ofstream(hostPath(file)) << "data";
  std::ofstream(hostPath("/.owners.plist"), std::ios::binary) << table;
  auto tableBytes = [] {
    std::ifstream in(hostPath("/.owners.plist"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Every entry of the file but the owners given since is in the table as the file held it.
  auto keepsEveryEntry = [&] {
    auto after = orvane_test::binaryPlistRoot(tableBytes());
    for (const auto& entry : orvane_test::binaryPlistRoot(table)) {
      const auto it = std::find(after.begin(), after.end(), entry);
      if (it == after.end()) return ::testing::AssertionFailure() << "the table lost the entry of " << entry.key;
      after.erase(it);
    }
    return ::testing::AssertionSuccess();
  };

  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    markLog();
    EXPECT_EQ(sim::adminFileOwner("/Library/kept"), "root:wheel");
    for (const std::string& file : leftOut) EXPECT_EQ(sim::adminFileOwner(file), std::nullopt) << file;
    const auto lines = logged();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("File owners table") != std::string::npos; }),
              1);
    std::string deepest = "\"/Library/deep\"";
    for (int level = 0; level < 63; ++level) deepest += " > item 1";
    // Saved, the table holds the owners read first, then the entries kept as they were.
    const std::string keyNotText = pass == 0 ? "entry 7" : "entry 8";
    EXPECT_TRUE(loggedContains("File owners table /.owners.plist holds 6 entries the reader cannot take: " + deepest +
                               " (nested more than 64 levels deep), \"/Library/uid\" (a UID, which settings do not "
                               "hold), \"/Library/null\" (a null, which settings do not hold), \"/Library/big\" (an "
                               "integer beyond 64 bits), " + keyNotText + " (a key that is not text), \"/Library/twice\" "
                               "(a key that the dictionary holds already); their files read as the user's, and the "
                               "table keeps those entries as it holds them"));
    if (pass == 0) {
      ASSERT_EQ(run("chown root:wheel '/Library/new'"), std::nullopt);
    }
    EXPECT_EQ(sim::adminFileOwner("/Library/new"), "root:wheel");
    EXPECT_TRUE(keepsEveryEntry());
    startMachine();
  }

  // A path given an owner, removed or moved keeps no entry of the file.
  ASSERT_EQ(run("chown root:wheel '/Library/uid' && rm -f '/Library/null' && mv '/Library/deep' '/Library/deeper' && "
                "mv '/Library/kept' '/Library/twice'"),
            std::nullopt);
  EXPECT_EQ(sim::adminFileOwner("/Library/uid"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner("/Library/twice"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner("/Library/deeper"), std::nullopt);
  std::map<std::string, int> keys;
  for (const auto& entry : orvane_test::binaryPlistRoot(tableBytes())) ++keys[entry.asciiKey.value_or("(not text)")];
  EXPECT_EQ(keys, (std::map<std::string, int>{{"/Library/new", 1},
                                              {"/Library/uid", 1},
                                              {"/Library/big", 1},
                                              {"/Library/twice", 1},
                                              {"(not text)", 1}}));
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/uid"), "root:wheel");
  EXPECT_EQ(sim::adminFileOwner("/Library/twice"), "root:wheel");
}

// The table is written over only as the run last read or wrote it. Another
// program exchanges the home's root with another folder of the home while
// the table loads, and puts it back before the next change: the load read
// that folder's table (or none, or a corrupt one, set aside there), and the
// save finds the root's own table, which it reads first; it writes the
// owner this run gave on top of it. Every entry of the root's table is still
// there (one the reader leaves out as well), and none of the other's is.
TEST_F(FileOwners, ASaveFindingAnotherTableThanTheOneLoadedPutsItsChangesOnTopOfIt) {
  const fs::path root = hostPath("/"), other = root.parent_path() / "other";
  orvane_test::BinaryPlistBuilder b;
  const std::string homeTable = b.bytes(
      b.dictionary({{b.ascii("/Library/a"), b.ascii("root:wheel")}, {b.ascii("/Library/uid"), b.uid(7)}}));
  const struct {
    const char* name;
    bool rootHasTable;
    std::optional<std::string> otherTable;
    std::map<std::string, int> saved;  // the keys of the table saved
    std::string given = "/Library/new";  // the path this run gives an owner
  } cases[] = {
      {"no table there", true, std::nullopt, {{"/Library/a", 1}, {"/Library/uid", 1}, {"/Library/new", 1}}},
      {"a corrupt table there", true, "not a property list",
       {{"/Library/a", 1}, {"/Library/uid", 1}, {"/Library/new", 1}}},
      {"another table there", true, oneEntry("/Library/b", "root:admin"),
       {{"/Library/a", 1}, {"/Library/uid", 1}, {"/Library/new", 1}}},
      {"no table in the root", false, oneEntry("/Library/b", "root:admin"), {{"/Library/new", 1}}},
      // The entry the root's table keeps unread gives way to the owner this
      // run gave its path: the file names that path once.
      {"the run's owner for an entry kept unread", true, std::nullopt, {{"/Library/a", 1}, {"/Library/uid", 1}},
       "/Library/uid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    fs::remove_all(other);
    for (const fs::path& top : {root, other}) {
      fs::create_directories(top / "Library");
      for (const char* file : {"a", "b", "new", "uid"}) std::ofstream(top / "Library" / file) << "data";
    }
    if (c.rootHasTable) orvane_test::writeHostFile(root / ".owners.plist", homeTable);
    if (c.otherTable) orvane_test::writeHostFile(other / ".owners.plist", *c.otherTable);
    startMachine();
    ASSERT_TRUE(orvane_test::exchangeHostPaths(root, other));
    EXPECT_EQ(sim::adminFileOwner("/Library/b"), c.otherTable == oneEntry("/Library/b", "root:admin")
                                                     ? std::optional<std::string>("root:admin")
                                                     : std::nullopt);
    ASSERT_TRUE(orvane_test::exchangeHostPaths(root, other));

    ASSERT_EQ(run("chown root:wheel '" + c.given + "'"), std::nullopt);
    EXPECT_TRUE(loggedContains(c.rootHasTable ? "File owners table /.owners.plist is not the file this run last read "
                                                "or wrote; it was read, and this run's changes to \"" + c.given +
                                                    "\" are merged with what it holds"
                                              : "File owners table /.owners.plist is gone since this run last read or "
                                                "wrote it; this run's changes to \"" + c.given +
                                                    "\" are saved without it"));
    std::map<std::string, int> keys;
    for (const auto& entry : orvane_test::binaryPlistRoot(orvane_test::hostFileBytes(root / ".owners.plist")))
      ++keys[entry.asciiKey.value_or("(not text)")];
    EXPECT_EQ(keys, c.saved);
    EXPECT_EQ(sim::adminFileOwner("/Library/b"), std::nullopt);
    EXPECT_EQ(sim::adminFileOwner(c.given), "root:wheel");
    if (c.otherTable) {
      EXPECT_EQ(orvane_test::hostFileBytes(other / (c.otherTable->starts_with("not") ? ".owners.plist.corrupt"
                                                                                     : ".owners.plist")),
                *c.otherTable);
    }
    startMachine();
    EXPECT_EQ(sim::adminFileOwner("/Library/a"), c.rootHasTable ? std::optional<std::string>("root:wheel")
                                                                 : std::nullopt);
    EXPECT_EQ(sim::adminFileOwner(c.given), "root:wheel");
  }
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

// What a save puts on top of a table another program wrote is only what this
// run changed since it last read or wrote the table: an owner it gave and
// saved before keeps the other program's later entry, and an owner it
// removed since does not come back.
TEST_F(FileOwners, ASaveFindingAnotherTablePutsOnTopOnlyWhatTheRunChangedSinceItsLastWrite) {
  fs::create_directories(hostPath("/Library"));
  for (const char* file : {"a", "b", "c", "d"}) std::ofstream(hostPath(std::string("/Library/") + file)) << "data";
  // What the run wrote is older than the table put there after it.
  sim::setStoreChangeAge(10);
  ASSERT_EQ(run("chown root:wheel '/Library/a' && chown root:wheel '/Library/d'"), std::nullopt);
  sim::setStoreChangeAge(0);
  orvane_test::BinaryPlistBuilder b;
  orvane_test::writeHostFile(hostPath("/.owners.plist.other"),
                             b.bytes(b.dictionary({{b.ascii("/Library/a"), b.ascii("root:admin")},
                                                   {b.ascii("/Library/b"), b.ascii("root:staff")},
                                                   {b.ascii("/Library/d"), b.ascii("root:wheel")}})));
  fs::rename(hostPath("/.owners.plist.other"), hostPath("/.owners.plist"));
  ASSERT_EQ(run("rm -f '/Library/d' && chown root:wheel '/Library/c'"), std::nullopt);
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/a"), "root:admin");
  EXPECT_EQ(sim::adminFileOwner("/Library/b"), "root:staff");
  EXPECT_EQ(sim::adminFileOwner("/Library/c"), "root:wheel");
  const auto table = orvane_test::valueOf(core_detail::plistio::readDictionary(hostPath("/.owners.plist").string()));
  EXPECT_FALSE(table.contains("/Library/d"));
}

// A link at the table's name to a file not there yet: the save writes the
// file the link names, the link stays, and the next run reads it.
TEST_F(FileOwners, ALinkToAFileNotThereYetAtTheTablesNameGetsThatFile) {
  fs::create_directories(hostPath("/Library"));
  std::ofstream(hostPath("/Library/file")) << "data";
  fs::create_symlink("owners-target.plist", hostPath("/.owners.plist"));
  startMachine();
  ASSERT_EQ(run("chown root:wheel '/Library/file'"), std::nullopt);
  EXPECT_FALSE(loggedContains("could not be written"));
  ASSERT_TRUE(fs::is_symlink(hostPath("/.owners.plist")));
  EXPECT_TRUE(fs::is_regular_file(hostPath("/owners-target.plist")));
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/file"), "root:wheel");
}

// When its last entry goes, a table behind a link at its name keeps the
// link: the file it names no longer holds the entries (it is removed), and
// the next owner given is written there again.
TEST_F(FileOwners, AnEmptiedTableBehindALinkKeepsTheLink) {
  fs::create_directories(hostPath("/Library"));
  std::ofstream(hostPath("/Library/file")) << "data";
  fs::create_symlink("owners-target.plist", hostPath("/.owners.plist"));
  startMachine();
  ASSERT_EQ(run("chown root:wheel '/Library/file'"), std::nullopt);
  ASSERT_TRUE(fs::is_regular_file(hostPath("/owners-target.plist")));
  ASSERT_EQ(run("rm -f '/Library/file'"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(hostPath("/.owners.plist"))) << "the link stays";
  EXPECT_FALSE(fs::exists(hostPath("/owners-target.plist"))) << "the file it names holds no entry";
  std::ofstream(hostPath("/Library/again")) << "data";
  ASSERT_EQ(run("chown root:wheel '/Library/again'"), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(hostPath("/.owners.plist")));
  EXPECT_EQ(orvane_test::valueOf(core_detail::plistio::readDictionary(hostPath("/owners-target.plist").string())),
            (Dictionary{{"/Library/again", Value("root:wheel")}}));
  startMachine();
  EXPECT_EQ(sim::adminFileOwner("/Library/again"), "root:wheel");
}

// A script's commands that change what the owners table says (an `rm`, a
// `chown`, an `mv` of a file or of a folder, and the steps of an install as
// the app runs them) change the table of the root they walked, that root
// held from the script's first walk through its last table save. Another
// program exchanges the home's `root` with another folder of the home, which
// has none of the script's files, at each moment of the script in turn (each
// folder a walk opens): before the script's first walk, it finds nothing
// there and changes nothing of the root; after it, the script acts on the
// root's files, whole, and the root's table (at the other folder's name now)
// says so. The other folder's table is left as it was, either way; put back,
// the root reads every owner as the script left it.
TEST_F(FileOwners, ACommandChangesTheTableOfTheRootItWalkedWhateverIsPutInItsPlace) {
  const fs::path root = hostPath("/"), other = root.parent_path() / "other";
  using Owners = std::map<std::string, std::string>;
  const std::string wheel = "root:wheel";
  const Owners rootTable = {{"/Library/file", wheel}, {"/Library/folder/a", wheel}, {"/Library/folder/b", wheel},
                            {"/Library/stays", wheel}};
  const Owners otherTable = {{"/Library/stays", "root:admin"}};
  const struct {
    const char* command;
    std::string gone, there;  // what the script takes from the root's files, and puts there
    Owners after;             // the root's table once the script acted on the root's files
  } cases[] = {
      {"rm -f '/Library/file'", "/Library/file", "",
       {{"/Library/folder/a", wheel}, {"/Library/folder/b", wheel}, {"/Library/stays", wheel}}},
      {"chown root:wheel '/Library/new'", "", "/Library/new",
       {{"/Library/file", wheel}, {"/Library/folder/a", wheel}, {"/Library/folder/b", wheel},
        {"/Library/new", wheel}, {"/Library/stays", wheel}}},
      {"mv '/Library/file' '/Library/moved'", "/Library/file", "/Library/moved",
       {{"/Library/moved", wheel}, {"/Library/folder/a", wheel}, {"/Library/folder/b", wheel},
        {"/Library/stays", wheel}}},
      {"mv '/Library/folder' '/Library/renamed'", "/Library/folder", "/Library/renamed/b",
       {{"/Library/file", wheel}, {"/Library/renamed/a", wheel}, {"/Library/renamed/b", wheel},
        {"/Library/stays", wheel}}},
      {"rm -f '/Library/folder/c' && mkdir -p '/Library/folder' && mv '/Library/new' '/Library/folder/c' && "
       "chown root:wheel '/Library/folder/c' && chmod 644 '/Library/folder/c'",
       "/Library/new", "/Library/folder/c",
       {{"/Library/file", wheel}, {"/Library/folder/a", wheel}, {"/Library/folder/b", wheel},
        {"/Library/folder/c", wheel}, {"/Library/stays", wheel}}},
  };
  auto tableOf = [](const fs::path& top) {
    Owners owners;
    for (const auto& [path, owner] :
         orvane_test::valueOf(core_detail::plistio::readDictionary((top / ".owners.plist").string())))
      owners[path] = owner.isString() ? *owner.asString() : "(not text)";
    return owners;
  };
  auto tableFile = [](const Owners& owners) {
    Dictionary table;
    for (const auto& [path, owner] : owners) table[path] = Value(owner);
    return core_detail::plistio::toBinary(table);
  };
  // A fresh root and other folder, the table read from the root before the
  // script when `tableRead` (else by the script's own first change); the
  // folders a walk opens from now on are counted, and at the `exchangeAt`-th
  // (none: never) the two are exchanged.
  int opened = 0;
  bool exchanged = false;
  auto prepare = [&](bool tableRead, std::optional<int> exchangeAt) {
    fs::remove_all(root);
    fs::remove_all(other);
    for (const char* file : {"file", "folder/a", "folder/b", "new", "stays"})
      orvane_test::writeHostFile(root / "Library" / file, "data");
    orvane_test::writeHostFile(other / "Library/stays", "data");
    orvane_test::writeHostFile(root / ".owners.plist", tableFile(rootTable));
    orvane_test::writeHostFile(other / ".owners.plist", tableFile(otherTable));
    startMachine();
    if (tableRead) {
      ASSERT_EQ(sim::adminFileOwner("/Library/stays"), "root:wheel");
    }
    opened = 0;
    exchanged = false;
    sim::setFileStepHook([&, exchangeAt](sim::FileStep step, const fs::path&) {
      if (step != sim::FileStep::openingFolder || ++opened != exchangeAt) return;
      EXPECT_TRUE(orvane_test::exchangeHostPaths(root, other));
      exchanged = true;
    });
  };
  for (const auto& c : cases) {
    for (const bool tableRead : {true, false}) {
      SCOPED_TRACE(std::string(c.command) +
                   (tableRead ? ", the table read before" : ", the table read by the script"));
      prepare(tableRead, std::nullopt);
      ASSERT_EQ(run(c.command), std::nullopt);
      sim::setFileStepHook(nullptr);
      ASSERT_EQ(tableOf(root), c.after) << "undisturbed";
      const int moments = opened;
      ASSERT_GT(moments, 0);
      for (int at = 1; at <= moments; ++at) {
        SCOPED_TRACE("exchanged as the walks open their folder " + std::to_string(at) + " of " +
                     std::to_string(moments));
        prepare(tableRead, at);
        const auto answer = run(c.command);
        sim::setFileStepHook(nullptr);
        ASSERT_TRUE(exchanged);
        // The root is at the other folder's name now, and the other at its.
        // Whether the script acted on the root's files: what it takes from
        // them is gone (a chown takes nothing: it was carried out).
        const fs::path& rootNow = other;
        const bool acted = c.gone.empty() ? !answer : !fs::exists(rootNow / c.gone.substr(1));
        if (acted) {
          EXPECT_EQ(answer ? *answer->at(kScriptErrorMessage).asString() : "no error", "no error")
              << "the script was carried out whole";
          EXPECT_TRUE(c.there.empty() || fs::exists(rootNow / c.there.substr(1))) << c.there;
        }
        EXPECT_EQ(tableOf(rootNow), acted ? c.after : rootTable)
            << (acted ? "acted on the root's files" : "found none of them");
        EXPECT_EQ(tableOf(root), otherTable) << "the other folder's table";
        ASSERT_TRUE(orvane_test::exchangeHostPaths(root, other));
        startMachine();
        for (const auto& [path, owner] : acted ? c.after : rootTable)
          EXPECT_EQ(sim::adminFileOwner(path), owner) << path;
      }
    }
  }
}

// The removal of a file drops the owner of that very file: one removed
// while the root was exchanged with another folder of the home (the
// other's file of that path) leaves the root's own file, never removed,
// its owner.
TEST_F(FileOwners, TheRemovalOfAnotherFoldersFileLeavesTheOwnerOfTheFileAtThatPath) {
  const std::string path = "/Library/Displays/override";
  const fs::path root = hostPath("/"), other = root.parent_path() / "other";
  orvane_test::writeHostFile(hostPath(path), "the root's own");
  orvane_test::writeHostFile(other / "Library/Displays/override", "the other's");
  ASSERT_EQ(run("chown root:wheel '" + path + "'"), std::nullopt);
  struct stat removedFile {};
  ASSERT_EQ(::stat((other / "Library/Displays/override").c_str(), &removedFile), 0);
  fs::remove(other / "Library/Displays/override");
  const auto heldRoot = core_detail::rootFolder(core_detail::MakeFolders::no);
  ASSERT_TRUE(heldRoot);
  system_detail::file_owners::removed(*heldRoot, path, {removedFile.st_dev, removedFile.st_ino});
  EXPECT_EQ(sim::adminFileOwner(path), "root:wheel");
  startMachine();
  EXPECT_EQ(sim::adminFileOwner(path), "root:wheel");
}

}  // namespace
