// The built `orvane` program, run as a person or a script runs it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "console_fixture.h"
#include "platform/core/detail/plist_io.h"
#include "support/child_process.h"
#include "support/kept_state.h"

extern char** environ;

namespace orvane_test {
namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

class Program : public ::testing::Test {
 protected:
  struct Run {
    int status = -1;
    std::string out, err;
  };

  // Where the program's standard output goes: a file of the temporary
  // folder, read once the program ended, or a pipe the test reads while it
  // runs (and may close).
  enum class Output { file, pipe, closed };

  // Starts orvane with `args` (no shell), standard input from `input` or a
  // pipe left open, standard error into a file of the temporary folder; with
  // Output::closed, standard output and standard error closed instead.
  // The process is killed and reaped when the test ends, whatever it asserts.
  ChildProcess start(const std::vector<std::string>& args, const std::optional<std::string>& input,
                     const std::vector<std::string>& extraEnv = {}, Output output = Output::file) {
    std::vector<std::string> argStore = {ORVANE_BINARY};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const auto inPath = dir_.path() / "stdin";
    if (input) writeFile(inPath, *input);
    int pipeFds[2] = {-1, -1};
    if (!input) {
      EXPECT_EQ(::pipe(pipeFds), 0);
    }
    int outFds[2] = {-1, -1};
    if (output == Output::pipe) {
      EXPECT_EQ(::pipe(outFds), 0);
    }
    const auto outPath = (dir_.path() / "stdout").string();
    const auto errPath = (dir_.path() / "stderr").string();
    ChildProcess child([&] {
      const int in = input ? ::open(inPath.c_str(), O_RDONLY) : pipeFds[0];
      ::dup2(in, 0);
      ::dup2(output == Output::pipe ? outFds[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
      ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      if (!input) ::close(pipeFds[1]);
      if (output == Output::pipe) ::close(outFds[0]);
      if (output == Output::closed) {
        // Nothing else open but the input: the files opened for the others are let go of too.
        for (int fd = 1; fd < 64; ++fd)
          if (fd != in) ::close(fd);
      }
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    });
    if (!input) {
      ::close(pipeFds[0]);
      openInput_ = pipeFds[1];
    }
    if (output == Output::pipe) {
      ::close(outFds[1]);
      openOutput_ = outFds[0];
    }
    return child;
  }
  // Reads the piped output until `text` has come (or the output ended);
  // answers what was read.
  std::string readOutputUntil(const std::string& text) {
    std::string read;
    char buffer[4096];
    while (read.find(text) == std::string::npos) {
      const ssize_t n = ::read(openOutput_, buffer, sizeof buffer);
      if (n <= 0) break;
      read.append(buffer, static_cast<std::size_t>(n));
    }
    return read;
  }
  // Nothing reads the program's output any more, as when the reader of a pipe ends.
  void closeOutput() {
    ::close(openOutput_);
    openOutput_ = -1;
  }
  Run finish(ChildProcess& child) {
    Run run;
    const int status = child.wait();
    if (openInput_ >= 0) ::close(openInput_);
    openInput_ = -1;
    if (openOutput_ >= 0) closeOutput();
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(dir_.path() / "stdout");
    run.err = readFile(dir_.path() / "stderr");
    return run;
  }
  Run runProgram(const std::vector<std::string>& args, const std::string& input = "",
                 const std::vector<std::string>& extraEnv = {}) {
    auto child = start(args, input, extraEnv);
    return finish(child);
  }
  std::string path(const std::string& name) { return (dir_.path() / name).string(); }
  std::string home() { return path("home"); }

  // The last changes of a run that its end must keep: the setting `probe`
  // stored and monitor 2's brightness set, each to a value of its own.
  struct LastChanges {
    std::int64_t probe = 0, brightness = 0;
    std::string lines;  // the console lines that make them
  };
  // A fresh home for the `n`th run of a table, and its last changes.
  LastChanges freshHomeFor(std::int64_t n) {
    std::filesystem::remove_all(home());
    const std::int64_t brightness = 40 + n;  // never the 70 the monitor starts at
    return {n, brightness,
            "defaults write probe -int " + std::to_string(n) + "\nmonitor 2 set 0x10 " + std::to_string(brightness) + "\n"};
  }
  // After the run ended: its last changes are in the home's files, and
  // run.lock names no run.
  void expectKept(const LastChanges& changes) {
    auto saved =
        platform::core_detail::plistio::readDictionary(home() + "/Library/Preferences/app.orvane.Orvane.plist");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->count("probe") ? saved->at("probe") : platform::Value(), platform::Value(changes.probe));
    EXPECT_EQ(keptMonitorValue(home() + "/machine-state.plist", 2, 0x10), changes.brightness);
    EXPECT_EQ(readFile(home() + "/run.lock"), "") << "the words of a run that ended";
  }

  TempDir dir_;
  int openInput_ = -1;
  int openOutput_ = -1;
};

TEST_F(Program, AScriptRunsTheDefaultMachineOnTheVirtualClockInADefaultHome) {
  writeFile(path("run.txt"), "wait 1.1\ndisplays\nmonitor 2 set 0x10 40\nmonitor 2\n");
  auto run = runProgram({"--virtual", "--script", path("run.txt")}, "", {"XDG_DATA_HOME=" + path("data")});
  EXPECT_EQ(run.status, 0) << run.err;
  auto lines = splitLines(run.out);
  EXPECT_EQ(startingWith(lines, "display ").size(), 4u) << run.out;
  EXPECT_TRUE(contains(lines, "vcp 0x10 current=40 max=100"));
  EXPECT_TRUE(contains(lines, "log: Configure with token 1 finished "));
  EXPECT_EQ(lines.back(), "log: Done terminating ");
  EXPECT_TRUE(std::filesystem::is_directory(path("data") + "/orvane/home/Library/Preferences"));
}

TEST_F(Program, AFailingScriptCommandEndsWithStatusOneNamingTheLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unplug 12", noDefaultDisplay("12")},
      {"hold F2 1e308", "a key is held at most 3600 seconds, not 1e308"},
      {"hold F2 7200", "a key is held at most 3600 seconds, not 7200"},
      {"shortcut nosuchshortcut control+F1", "no shortcut named \"nosuchshortcut\" (such as brightnessUp or mute)"},
  };
  for (const auto& [command, why] : cases) {
    writeFile(path("bad.txt"), "# a comment\nwait 0.5\n" + command + "\ndisplays\n");
    auto run = runProgram({"--virtual", "--log", "off", "--home", home(), "--script", path("bad.txt")});
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err, "orvane: " + path("bad.txt") + ":3: " + why + "\n");
    std::string refused;
    for (const auto& line : refusal(command, why)) refused += line + "\n";
    EXPECT_EQ(run.out, refused) << "the error and its usage line; no display lines after them, no log lines";
  }
}

TEST_F(Program, BrokenMachineFilesAndArgumentsAreRefusedWithAMessage) {
  writeFile(path("broken.json"), "{\"displays\": [");
  writeFile(path("wrong.json"), "{\"displays\": [{\"name\": \"x\", \"displayID\": 1, \"modes\": [{\"width\": -5, \"height\": 600}]}]}");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--machine", path("missing.json")}, "missing.json"},
      {{"--machine", path("broken.json")}, "broken.json"},
      {{"--machine", path("wrong.json")}, "width"},
      {{"--script", path("missing.txt")}, "missing.txt: cannot read the script"},
      {{"--log", "maybe"}, "--log takes on or off, not \"maybe\""},
      {{"--machine"}, "--machine needs a value"},
      {{"--frobnicate"}, "unknown argument \"--frobnicate\""},
  };
  for (auto& [args, message] : cases) {
    auto all = args;
    all.insert(all.begin(), {"--virtual", "--home", home()});
    auto run = runProgram(all, "displays\n");
    EXPECT_EQ(run.status, 1) << message;
    EXPECT_EQ(run.err.rfind("orvane: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << message;
  }
}

TEST_F(Program, InRealTimeItAnswersCommandsFromStandardInput) {
  auto run = runProgram({"--home", home()}, "displays\ndevices\nbogus\nquit\ndisplays\n");
  EXPECT_EQ(run.status, 0) << run.err;
  auto lines = splitLines(run.out);
  EXPECT_EQ(startingWith(lines, "display ").size(), 4u) << run.out << "displays after quit are not read";
  EXPECT_TRUE(contains(lines, "error: unknown command \"bogus\" (try help)"));
  EXPECT_EQ(lines.back(), "log: Done terminating ");
}

// A brightness key over the television, whose writes nothing answers, with
// the app's queues on their own threads: the key's answer is made while they
// log (the ThreadSanitizer build runs this), and its events come before the
// failed writes. (That the order holds when the writes fail while the
// command still runs is shown on the virtual clock, in KeyAnswers.)
TEST_F(Program, InRealTimeAKeysEventsComeBeforeWhatTheyCaused) {
  auto run = runProgram({"--home", home(), "--log", "on"},
                        "wait 1.3\nmouse 960 -540\nmedia brightnessDown\nwait 0.5\nquit\n");
  EXPECT_EQ(run.status, 0) << run.err;
  const auto lines = splitLines(run.out);
  auto at = [&](const std::string& start) {
    return std::find_if(lines.begin(), lines.end(), [&](auto& l) { return l.starts_with(start); }) - lines.begin();
  };
  const auto failed = at("log: Request to interface 0 for framebuffer with ID 23 did not return success");
  ASSERT_LT(failed, static_cast<std::ptrdiff_t>(lines.size())) << run.out;
  EXPECT_LT(at("mouse 960 -540 on display 4"), failed) << run.out;
  EXPECT_EQ(std::count_if(lines.begin(), lines.begin() + failed,
                          [](auto& l) { return l.find(" brightnessDown: swallowed by tap ") != std::string::npos; }),
            2)
      << run.out;
}

TEST_F(Program, InRealTimeSigtermEndsTheAppThroughItsTerminationPass) {
  auto child = start({"--home", home()}, std::nullopt);
  // Standard input stays open, so only the signal ends the run; the first
  // command launches the app.
  ASSERT_EQ(::write(openInput_, "alert\n", 6), 6);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (readFile(dir_.path() / "stdout").find("log: Done initializing") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(::kill(child.pid(), SIGTERM), 0);
  auto run = finish(child);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(lastRecorded(splitLines(run.out), "the output"), "log: Done terminating ");
}

// A signal may land at any moment of the end of a run: while the termination
// pass runs, as the run loop returns, while the console and its threads are
// taken down, or as the process exits. Each run ends normally, once.
TEST_F(Program, InRealTimeASignalDuringTheEndIsHarmless) {
  for (int delayMs : {0, 1, 3, 8, 20, 50}) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      std::filesystem::remove(dir_.path() / "stdout");  // no output of the run before
      auto child = start({"--home", home(), "--log", "off"}, "displays\nquit\n");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (readFile(dir_.path() / "stdout").find("display ") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      ::kill(child.pid(), signal);
      auto run = finish(child);
      // The signal came after the app had started: it hit the end of a run, not its start.
      EXPECT_NE(run.out.find("display "), std::string::npos) << "signal " << signal << " after " << delayMs << " ms";
      EXPECT_EQ(run.status, 0) << "signal " << signal << " after " << delayMs << " ms: " << run.err;
      EXPECT_EQ(run.err, "") << "signal " << signal << " after " << delayMs << " ms";
    }
  }
}

// The settings store and the machine save behind, and every orderly end of a
// run, on either clock, waits for their last saves and then lets go of the
// home: a setting stored and a monitor's value changed just before the end
// are in their files, and run.lock names no run.
TEST_F(Program, EveryOrderlyEndKeepsTheLastChangesAndLetsGoOfTheHome) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;        // 0: the input ends the run
    const char* last;  // the last line of the input, if any
  };
  const std::vector<Case> cases = {
      {"quit in real time", {}, 0, "quit\n"},
      {"end of input in real time", {}, 0, ""},
      {"SIGTERM", {}, SIGTERM, ""},
      {"SIGINT", {}, SIGINT, ""},
      // The terminal closing ends the run the same orderly way.
      {"SIGHUP", {}, SIGHUP, ""},
      {"quit on the virtual clock", {"--virtual"}, 0, "quit\n"},
      {"end of input on the virtual clock", {"--virtual"}, 0, ""},
      {"SIGTERM on the virtual clock", {"--virtual"}, SIGTERM, ""},
      {"SIGINT on the virtual clock", {"--virtual"}, SIGINT, ""},
      {"SIGHUP on the virtual clock", {"--virtual"}, SIGHUP, ""},
  };
  std::int64_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto changes = freshHomeFor(++n);
    auto args = c.args;
    args.insert(args.end(), {"--home", home(), "--log", "off"});
    Run run;
    if (c.signal == 0) {
      run = runProgram(args, changes.lines + c.last);
    } else {
      // Input stays open: only the signal ends the run, once the changes are answered.
      std::filesystem::remove(dir_.path() / "stdout");  // no output of the run before
      auto child = start(args, std::nullopt);
      const std::string input = changes.lines + "defaults probe\n";
      ASSERT_EQ(::write(openInput_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
      // The line of `defaults probe` (the write answers "stored probe = N" before it).
      const std::string shown = "\nprobe = " + std::to_string(changes.probe);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (readFile(dir_.path() / "stdout").find(shown) == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_EQ(::kill(child.pid(), c.signal), 0);
      run = finish(child);
    }
    EXPECT_EQ(run.status, 0) << run.err;
    expectKept(changes);
  }
}

// An ending signal while an alert is open answers it with no button, on
// either clock: the console says it closed unanswered and the app takes none
// of its actions. On the virtual clock the 27"'s factory reset is asked (the
// machine keeps the brightness set before, not the 75 a reset leaves); in real
// time, where the app has no displays before its first pass, a custom dummy
// (none is stored).
TEST_F(Program, AnEndingSignalWithAnAlertOpenPressesNoButton) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;
  };
  const std::vector<Case> cases = {
      {"SIGHUP", {}, SIGHUP},
      {"SIGTERM", {}, SIGTERM},
      {"SIGINT", {}, SIGINT},
      {"SIGHUP on the virtual clock", {"--virtual"}, SIGHUP},
      {"SIGTERM on the virtual clock", {"--virtual"}, SIGTERM},
      {"SIGINT on the virtual clock", {"--virtual"}, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(home());
    const bool onVirtualClock = !c.args.empty();
    const std::string name = onVirtualClock ? "alert \"Display Factory Reset\"" : "alert \"Create a custom dummy\"";
    auto args = c.args;
    args.insert(args.end(), {"--home", home(), "--log", "off"});
    auto child = start(args, std::nullopt, {}, Output::pipe);
    const std::string input = onVirtualClock ? "wait 1.1\nmonitor 2 set 0x10 60\naction ddcFactoryReset: 2\n"
                                         : "action createCustomDummy:\n";
    ASSERT_EQ(::write(openInput_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // The alert as `alert` shows it: it is open, waiting for its answer.
    ASSERT_NE(readOutputUntil("\n" + name + " \"").find("\n" + name + " \""), std::string::npos)
        << "the output ended first";
    ASSERT_EQ(::kill(child.pid(), c.signal), 0);
    const std::string closed = name + " closed unanswered: the run ends\n";
    const std::string rest = readOutputUntil(closed);
    auto run = finish(child);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(rest.find(closed), std::string::npos) << rest;
    if (onVirtualClock) {
      EXPECT_EQ(keptMonitorValue(home() + "/machine-state.plist", 2, 0x10), 60);
    } else {
      auto saved =
          platform::core_detail::plistio::readDictionary(home() + "/Library/Preferences/app.orvane.Orvane.plist");
      ASSERT_TRUE(saved) << saved.error();
      const auto* serials = saved->contains("dummySerialList") ? saved->at("dummySerialList").asArray() : nullptr;
      EXPECT_TRUE(!serials || serials->empty());
    }
  }
}

// A run whose output nobody reads any more (`orvane | tee log` after
// Control-C, which ends tee too) ends as the end of its input ends it, on
// either clock: the first line that finds the output closed (the termination
// pass's log after an ending signal, or the answer of the next command) ends
// the run, no line after it is carried out, the last changes are in their
// files and the home is let go of, and the process exits with status 0.
TEST_F(Program, AClosedOutputEndsTheRunAsTheEndOfItsInputDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int signal;  // 0: the next command's answer finds the output closed
  };
  const std::vector<Case> cases = {
      // The log is on: the termination pass writes after the signal.
      {"SIGINT", {}, SIGINT},
      {"SIGTERM", {}, SIGTERM},
      {"SIGHUP", {}, SIGHUP},
      // The log is off: nothing is written before the next command's answer.
      {"the next command", {"--log", "off"}, 0},
      {"SIGINT on the virtual clock", {"--virtual"}, SIGINT},
      {"the next command on the virtual clock", {"--virtual", "--log", "off"}, 0},
  };
  std::int64_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto changes = freshHomeFor(++n);
    auto args = c.args;
    args.insert(args.end(), {"--home", home()});
    auto child = start(args, std::nullopt, {}, Output::pipe);
    const std::string input = changes.lines + "defaults probe\n";
    ASSERT_EQ(::write(openInput_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    // The line of `defaults probe` (the write answers "stored probe = N" before it).
    const std::string shown = "\nprobe = " + std::to_string(changes.probe);
    ASSERT_NE(readOutputUntil(shown).find(shown), std::string::npos) << "the output ended first";
    closeOutput();
    if (c.signal != 0) {
      ASSERT_EQ(::kill(child.pid(), c.signal), 0);
    } else {
      // Only the output's end can keep the second line from being carried out.
      const std::string more = "displays\ndefaults write after -int 1\n";
      ASSERT_EQ(::write(openInput_, more.data(), more.size()), static_cast<ssize_t>(more.size()));
      ::close(openInput_);
      openInput_ = -1;
    }
    auto run = finish(child);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    expectKept(changes);
    auto saved =
        platform::core_detail::plistio::readDictionary(home() + "/Library/Preferences/app.orvane.Orvane.plist");
    EXPECT_FALSE(saved && saved->contains("after")) << "a line carried out after the output had closed";
  }
}

// A run started with standard output and standard error closed takes the
// null device for them before it opens any file: its lock holds nothing but
// the words that name the run while the run goes on, and the run keeps its
// changes and ends in order.
TEST_F(Program, ARunStartedWithItsOutputsClosedWritesNoneOfItsTextIntoAFile) {
  const auto changes = freshHomeFor(1);
  auto child = start({"--virtual", "--home", home()}, std::nullopt, {}, Output::closed);
  const std::string input = changes.lines + "wait 1\n";
  ASSERT_EQ(::write(openInput_, input.data(), input.size()), static_cast<ssize_t>(input.size()));
  // Once the setting is saved, the run holds its home with its words in the lock.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const std::string settings = home() + "/Library/Preferences/app.orvane.Orvane.plist";
  while (!std::filesystem::exists(settings) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::string lock = readFile(home() + "/run.lock");
  EXPECT_TRUE(lock.starts_with("process " + std::to_string(child.pid()) + ", started ")) << lock;
  EXPECT_EQ(std::count(lock.begin(), lock.end(), '\n'), 1) << lock;
  ::close(openInput_);
  openInput_ = -1;
  const auto run = finish(child);
  EXPECT_EQ(run.status, 0);
  expectKept(changes);
}

}  // namespace
}  // namespace orvane_test
