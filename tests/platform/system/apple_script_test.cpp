/*
 * Tests a simulated administrator shell reached through AppleScript. `compile` accepts only one
 * `do shell script "…" with administrator privileges` string, and `execute` returns nullopt on
 * success or an error dictionary holding a number and a message. Each command line is checked
 * against a few allowed forms before any prompt. Only then are credentials asked for, through an
 * answer queued with `queueCredentialAnswer` or through a responder, and the steps run inside the
 * simulated root. Each script is recorded in `sim::adminScripts()`, which the tests read through
 * `lastRecorded`. A test must supply the answer before calling `run`, because an unanswered prompt
 * fails the test.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/dispatch.h"
#include "platform/core/paths.h"
#include "platform/core/detail/plist_io.h"
#include "platform/sim/executor.h"
#include "platform/sim/services.h"
#include "platform/system/apple_script.h"
#include "support/fresh_machine.h"
#include "support/property_lists.h"
#include "support/recorded.h"
#include "support/results.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class AdminShell : public orvane_test::FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    // keep.txt is the witness file: the tests that refuse, cancel or fail a command check that it
    // still exists.
    writeFile("/Library/keep.txt", "precious");
  }
  static void writeFile(const std::string& macPath, const std::string& text) {
    // The folders are made first because an ofstream does not create missing parent folders.
    fs::create_directories(hostPath(macPath).parent_path());
    std::ofstream(hostPath(macPath)) << text;
  }
  static bool exists(const std::string& macPath) { return fs::exists(hostPath(macPath)); }
  // Runs the command as the override installer does: wrapped, with administrator privileges.
  static std::optional<Dictionary> run(const std::string& command) {
    // The command goes inside the quotes as it is, so a command holding a double quote gives a
    // source that `compile` rejects.
    auto script = AppleScript::compile("do shell script \"" + command + "\" with administrator privileges");
    // A rejected source gives an empty dictionary rather than nullopt, so it never reads as
    // success.
    if (!script) return Dictionary{};
    return script->execute();
  }
  static std::int64_t errorNumber(const std::optional<Dictionary>& e) {
    // Gives 0 for success; for an error it reads `kScriptErrorNumber` as an integer, so an empty
    // dictionary from a rejected source must not reach it.
    return e ? *e->at(kScriptErrorNumber).asInteger() : 0;
  }
};

TEST_F(AdminShell, InstallsAnOverrideFileInsideTheSimulatedRoot) {
  const std::string folder = "/Library/Displays/Contents/Resources/Overrides/DisplayVendorID-59b2";
  // The old override is in place and the new one waits in the temporary folder that `mv` moves it
  // from.
  writeFile(folder + "/DisplayProductID-a0c4", "old");
  writeFile("/private/var/folders/zz/T/DisplayProductID-a0c4.1234", "new");
  sim::queueCredentialAnswer(true);

  // Four steps joined by `&&`, each with its paths in single quotes; this is why `commandsRun`
  // counts 4 below.
  const std::string command = "rm -f '" + folder + "/DisplayProductID-a0c4' && mkdir -p '" + folder +
                              "' && mv '/private/var/folders/zz/T/DisplayProductID-a0c4.1234' '" + folder +
                              "/DisplayProductID-a0c4' && defaults write "
                              "/Library/Preferences/com.apple.windowserver DisplayResolutionEnabled -bool YES";
  EXPECT_EQ(run(command), std::nullopt);

  std::ifstream installed(hostPath(folder + "/DisplayProductID-a0c4"));
  std::string text;
  installed >> text;
  EXPECT_EQ(text, "new");
  EXPECT_FALSE(exists("/private/var/folders/zz/T/DisplayProductID-a0c4.1234"));
  // `defaults write /PATH` writes `/PATH.plist`, so that is the file read back.
  auto prefs =
      core_detail::plistio::readDictionary(hostPath("/Library/Preferences/com.apple.windowserver.plist").string());
  ASSERT_TRUE(prefs) << prefs.error();
  EXPECT_EQ(prefs->at("DisplayResolutionEnabled"), Value(true));

  auto record = orvane_test::lastRecorded(sim::adminScripts(), "the administrator scripts");
  EXPECT_TRUE(record.approved);
  EXPECT_EQ(record.commandsRun.size(), 4u);
  EXPECT_NE(record.source.find("with administrator privileges"), std::string::npos);
}

TEST_F(AdminShell, RefusesEverythingElseBeforeAskingOrRunning) {
  // Each line breaks the allowed shape in some way: separators other than `&&`, substitution,
  // unquoted or relative paths, pipes, redirection, `..`, `rm -rf`, an unknown command, a domain
  // that is not a path, a doubled space, or an escaped quote.
  const char* refused[] = {
      "rm -f '/Library/keep.txt'; rm -f '/Library/keep.txt'",
      "rm -f '/Library/keep.txt' ; true",
      "rm -f '/Library/`whoami`'",
      "rm -f '/Library/$(whoami)'",
      "rm -f /Library/keep.txt",
      "rm -f '/Library/keep.txt' | cat",
      "rm -f '/Library/keep.txt' > '/tmp/x'",
      "rm -f '/Library/keep.txt' & rm -f '/x'",
      "rm -f '/Library/../../outside'",
      "rm -f 'Library/keep.txt'",
      "rm -rf '/Library'",
      "rm -f '/Library/keep.txt' && curl 'http://x'",
      "mv '/Library/keep.txt' /Library/moved",
      "defaults write com.x key -string hello",
      "mkdir -p '/a'  && mkdir -p '/b'",
      "mkdir -p '/a\\'' && true",
  };
  for (const char* command : refused) {
    SCOPED_TRACE(command);
    auto error = run(command);
    ASSERT_TRUE(error.has_value());
    // A source the script compiler rejects gives the empty dictionary, as the caller builds it.
    if (!error->empty()) {
      EXPECT_EQ(errorNumber(error), kScriptRefusedError);
    }
    EXPECT_TRUE(exists("/Library/keep.txt"));
    // No answer is queued here, so these refusals must come before any prompt; the record shows
    // that no prompt happened.
    EXPECT_FALSE(orvane_test::lastRecorded(sim::adminScripts(), "the administrator scripts").prompted);
  }
  // The doubled-space line would have made `/a` if it had been run up to its first step; the whole
  // line is refused instead.
  EXPECT_FALSE(exists("/a"));
}

TEST_F(AdminShell, SourceMustBeOneShellCommandString) {
  const char* sources[] = {
      "tell application \"Finder\" to delete every file",
      "do shell script \"rm -f '/x'\" with administrator privileges and more",
      "do shell script \"rm -f '/x'\"\nwith administrator privileges",
      "do shell script \"echo \\\"x\\\"\" with administrator privileges",
      "do shell script \"rm -f '/x'",
  };
  // These are rejected at compile time: another verb, trailing words, a line break before `with`,
  // an escaped quote inside the string, and an unclosed string.
  for (const char* source : sources) EXPECT_FALSE(AppleScript::compile(source)) << source;

  // Without administrator privileges nothing is carried out.
  auto plain = AppleScript::compile("do shell script \"rm -f '/Library/keep.txt'\"");
  ASSERT_TRUE(plain);
  // A plain `do shell script` compiles, but without administrator privileges it is refused when
  // run.
  EXPECT_EQ(errorNumber(plain->execute()), kScriptRefusedError);
  EXPECT_TRUE(exists("/Library/keep.txt"));
}

TEST_F(AdminShell, CancelGivesTheUserCanceledErrorAndRunsNothing) {
  // A false answer stands for the person pressing Cancel.
  sim::queueCredentialAnswer(false);
  auto error = run("rm -f '/Library/keep.txt'");
  EXPECT_EQ(errorNumber(error), kScriptUserCanceledError);
  EXPECT_EQ(*error->at(kScriptErrorMessage).asString(), "User canceled.");
  EXPECT_TRUE(exists("/Library/keep.txt"));
  // After a canceled prompt no step runs at all.
  EXPECT_TRUE(orvane_test::lastRecorded(sim::adminScripts(), "the administrator scripts").commandsRun.empty());
}

TEST_F(AdminShell, FailingMiddleCommandStopsTheRest) {
  sim::queueCredentialAnswer(true);
  // `mkdir` succeeds, `mv` fails with status 1, and `rm` is never reached. The record holds 2
  // steps, so the step that failed is counted.
  auto error = run("mkdir -p '/Library/A' && mv '/Library/missing' '/Library/A/x' && rm -f '/Library/keep.txt'");
  EXPECT_EQ(errorNumber(error), 1);
  EXPECT_EQ(*error->at(kScriptErrorMessage).asString(), "mv: /Library/missing: No such file or directory");
  EXPECT_TRUE(exists("/Library/A"));
  EXPECT_TRUE(exists("/Library/keep.txt"));
  EXPECT_EQ(orvane_test::lastRecorded(sim::adminScripts(), "the administrator scripts").commandsRun.size(), 2u);

  // rm -f of a folder fails too; of a missing file it does not.
  sim::queueCredentialAnswer(true);
  // Removing a missing file succeeds, so the failure with status 1 comes from `rm -f` on the
  // folder `/Library/A`.
  EXPECT_EQ(errorNumber(run("rm -f '/Library/nothing' && rm -f '/Library/A' && rm -f '/Library/keep.txt'")), 1);
  EXPECT_TRUE(exists("/Library/keep.txt"));
}

TEST_F(AdminShell, EmptyCommandStillAsksAndSucceeds) {
  sim::queueCredentialAnswer(true);
  // An empty command still prompts, and it succeeds with nothing run.
  EXPECT_EQ(run(""), std::nullopt);
  EXPECT_TRUE(orvane_test::lastRecorded(sim::adminScripts(), "the administrator scripts").prompted);
}

TEST_F(AdminShell, CorruptDomainFileIsNotOverwritten) {
  writeFile("/Library/Preferences/com.apple.windowserver.plist", "not a property list");
  sim::queueCredentialAnswer(true);
  auto error =
      run("defaults write '/Library/Preferences/com.apple.windowserver' 'DisplayResolutionEnabled' -bool YES");
  // The unreadable file makes `defaults write` fail with status 1 instead of replacing the file
  // with a new dictionary.
  EXPECT_EQ(errorNumber(error), 1);
  std::ifstream f(hostPath("/Library/Preferences/com.apple.windowserver.plist"));
  std::string first;
  f >> first;
  EXPECT_EQ(first, "not");
}

// "defaults write" changes its key alone: what the reader cannot hold of the
// file (a UID, a list nested 80 deep) stays in it as it was.
TEST_F(AdminShell, DefaultsWriteKeepsWhatTheReaderCannotHold) {
  // A binary property list with a UID and an array nested 80 deep, built byte by byte so that the
  // reader cannot hold it.
  orvane_test::BinaryPlistBuilder b;
  auto deep = b.array({});
  for (int i = 1; i < 80; ++i) deep = b.array({deep});
  const std::string before = b.bytes(b.dictionary({{b.ascii("uid"), b.uid(7)}, {b.ascii("deep"), deep}}));
  writeFile("/Library/Preferences/com.apple.windowserver.plist", before);
  sim::queueCredentialAnswer(true);
  EXPECT_EQ(run("defaults write '/Library/Preferences/com.apple.windowserver' 'DisplayResolutionEnabled' -bool YES"),
            std::nullopt);
  std::ifstream in(hostPath("/Library/Preferences/com.apple.windowserver.plist"), std::ios::binary);
  const std::string after(std::istreambuf_iterator<char>(in), {});
  for (const char* key : {"uid", "deep"})
    EXPECT_EQ(orvane_test::binaryPlistEntries(after, key), orvane_test::binaryPlistEntries(before, key)) << key;
  // The new key holds exactly one entry, the one written for `-bool YES`, beside the untouched
  // entries compared above.
  EXPECT_EQ(orvane_test::binaryPlistEntries(after, "DisplayResolutionEnabled"), std::vector<std::string>{"09"});
}

// Paths are checked again as each step runs: a folder swapped for a link that
// climbs out of the root while the credentials prompt is open does not take a
// step outside it.
TEST_F(AdminShell, AFolderSwappedForALinkDuringThePromptIsRefused) {
  // The folder is outside the simulated root; its victim file must keep its text and mode through
  // every case.
  orvane_test::TempDir outside;
  std::ofstream(outside.path() / "victim") << "precious";
  writeFile("/Library/Swap/victim", "inside");
  const struct {
    const char* command;
    const char* error;
  } cases[] = {
      {"rm -f '/Library/Swap/victim'", "rm: path /Library/Swap/victim leaves the file system"},
      {"mkdir -p '/Library/Swap/made'", "mkdir: path /Library/Swap/made leaves the file system"},
      {"mv '/Library/keep.txt' '/Library/Swap/victim'", "mv: path /Library/Swap/victim leaves the file system"},
      {"defaults write '/Library/Swap/victim' 'Key' -bool YES", "defaults: path /Library/Swap/victim.plist leaves the file system"},
      {"chmod 644 '/Library/Swap/victim'", "chmod: path /Library/Swap/victim leaves the file system"},
      {"chown root:wheel '/Library/Swap/victim'", "chown: path /Library/Swap/victim leaves the file system"},
  };
  // Mode 0600, so a `chmod 644` that got through would show up in the check below.
  fs::permissions(outside.path() / "victim", fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    // Each case starts from a real folder. The responder swaps it for a link while the prompt is
    // open, after the command has passed its first check.
    fs::remove_all(hostPath("/Library/Swap"));
    writeFile("/Library/Swap/victim", "inside");
    sim::setCredentialResponder([&](const std::string&) {
      fs::remove_all(hostPath("/Library/Swap"));
      // The link is relative from `/Library` and climbs out of the root to the outside folder.
      fs::create_directory_symlink(fs::relative(outside.path(), hostPath("/Library")), hostPath("/Library/Swap"));
      return true;
    });
    auto error = run(c.command);
    ASSERT_TRUE(error);
    // The message names the command and the checked path; for `defaults` this is the `.plist`
    // path.
    EXPECT_EQ(*error->at(kScriptErrorMessage).asString(), c.error);
    std::ifstream in(outside.path() / "victim");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "precious");
    EXPECT_FALSE(fs::exists(outside.path() / "made"));
    EXPECT_FALSE(fs::exists(outside.path() / "victim.plist"));
    EXPECT_EQ(fs::status(outside.path() / "victim").permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(exists("/Library/keep.txt"));
  }
}

// "defaults write" through a link inside the root that names a file not
// there yet makes that file, as a file (the folders on its way made), and
// keeps the link.
TEST_F(AdminShell, DefaultsWriteThroughALinkToANewFileMakesTheFile) {
  fs::create_directories(hostPath("/Library/Preferences"));
  // The link points to a file in a folder that does not exist yet.
  fs::create_symlink("../Elsewhere/com.apple.windowserver.plist",
                     hostPath("/Library/Preferences/com.apple.windowserver.plist"));
  sim::queueCredentialAnswer(true);
  EXPECT_EQ(run("defaults write '/Library/Preferences/com.apple.windowserver' 'DisplayResolutionEnabled' -bool YES"),
            std::nullopt);
  // The link survives, and the write lands at its target, with the missing folder made on the way.
  EXPECT_TRUE(fs::is_symlink(hostPath("/Library/Preferences/com.apple.windowserver.plist")));
  EXPECT_EQ(orvane_test::valueOf(
                core_detail::plistio::readDictionary(hostPath("/Library/Elsewhere/com.apple.windowserver.plist"))),
            (Dictionary{{"DisplayResolutionEnabled", Value(true)}}));
}

// "defaults write /PATH" writes /PATH.plist: that is the path checked.
TEST_F(AdminShell, DefaultsWriteChecksThePathItWrites) {
  orvane_test::TempDir outside;
  std::ofstream(outside.path() / "evil.plist") << "untouched";
  fs::create_directories(hostPath("/Library/Preferences"));
  // The `.plist` path named by the domain leads outside the root, so the command is refused before
  // any prompt; no answer is queued.
  fs::create_symlink(fs::relative(outside.path() / "evil.plist", hostPath("/Library/Preferences")),
                     hostPath("/Library/Preferences/evil.plist"));
  auto error = run("defaults write '/Library/Preferences/evil' 'Key' -bool YES");
  EXPECT_EQ(errorNumber(error), kScriptRefusedError);
  EXPECT_FALSE(orvane_test::lastRecorded(sim::adminScripts(), "the administrator scripts").prompted);
  std::ifstream in(outside.path() / "evil.plist");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "untouched");
}

// A command run from a background queue waits for the prompt; the person
// answers it on the main thread, where the app's main-queue work goes on
// meanwhile (also on the virtual clock, for as long as the answer takes).
TEST_F(AdminShell, ThePromptOfABackgroundCommandLetsTheMainQueueRun) {
  std::vector<std::string> order;
  // The responder runs on the main thread. While it waits, it moves the virtual clock on by 2
  // seconds, so the main-queue work set for 1 second runs before the answer is given.
  sim::setCredentialResponder([&](const std::string&) {
    order.push_back(std::string("prompt on the main thread: ") + (isMainThread() ? "yes" : "no"));
    mainQueue().asyncAfter(1, [&] { order.push_back("main-queue work"); });
    clock().advance(2);
    order.push_back("answered");
    return true;
  });
  // The script runs on a background queue; `advance(0)` drives the queues until the order below
  // has played out.
  globalQueue(QoS::defaultQoS).async([&] {
    const bool done = !run("rm -f '/Library/keep.txt'");
    order.push_back(std::string("command done: ") + (done ? "yes" : "no"));
  });
  advance(0);
  EXPECT_EQ(order, (std::vector<std::string>{"prompt on the main thread: yes", "main-queue work", "answered",
                                             "command done: yes"}));
  EXPECT_FALSE(exists("/Library/keep.txt"));
}

TEST_F(AdminShell, UnansweredCredentialsPromptFailsTheTest) {
  // With neither a queued answer nor a responder, the prompt gives a nonfatal failure naming the
  // command, and nothing runs.
  EXPECT_NONFATAL_FAILURE(run("rm -f '/Library/keep.txt'"), "rm -f '/Library/keep.txt'");
  EXPECT_TRUE(exists("/Library/keep.txt"));
}

}  // namespace

namespace {

// A fixture without the keep.txt witness file.
class AdminShellOwnership : public orvane_test::FreshMachine {};

TEST_F(AdminShellOwnership, ChownAndChmodGiveAnInstalledFileToRoot) {
  const std::string path = "/Library/Displays/x/file";
  fs::create_directories(hostPath(path).parent_path());
  std::ofstream(hostPath(path)) << "data";
  // Starts with every permission bit set, so the effect of `chmod 644` is visible.
  fs::permissions(hostPath(path), fs::perms::all, fs::perm_options::replace);
  sim::queueCredentialAnswer(true);
  auto script = AppleScript::compile("do shell script \"chown root:wheel '" + path + "' && chmod 644 '" + path +
                                     "'\" with administrator privileges");
  ASSERT_TRUE(script);
  // A falsy result means nullopt, which is success.
  EXPECT_FALSE(script->execute());
  // The owner is read from the simulation's record rather than from the host file system.
  EXPECT_EQ(sim::adminFileOwner(path), "root:wheel");
  EXPECT_EQ(fs::status(hostPath(path)).permissions() & fs::perms::mask,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

  // Only these two forms, with the path quoted, and a file that exists.
  for (const std::string& bad : {"chown root:wheel " + path, "chown me '" + path + "'", "chmod 777 '" + path + "'",
                                std::string("chmod 644 '/Library/none'")}) {
    sim::queueCredentialAnswer(true);
    auto refused = AppleScript::compile("do shell script \"" + bad + "\" with administrator privileges");
    ASSERT_TRUE(refused) << bad;
    // Each one compiles, but running it gives an error dictionary.
    EXPECT_TRUE(refused->execute()) << bad;
  }
}

}  // namespace
