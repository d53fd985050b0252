// The program around the console: arguments, the input, and the two ways of
// running the app (one thread on the virtual clock, or the main run loop in
// real time with commands read on a thread of their own).
#include "console/program.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <iostream>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "console/console.h"
#include "console/console_options.h"
#include "console/console_text.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"

namespace orvane::console {
namespace {

constexpr const char* kPrompt = "orvane> ";

// Lines from a stream, counted, with a prompt before each read when a person
// types them. `outputClosed` is told when the prompt could not be written
// because nothing reads the output any more.
class LineReader {
 public:
  LineReader(std::istream& in, std::ostream* prompt, std::function<void()> outputClosed)
      : in_(in), prompt_(prompt), outputClosed_(std::move(outputClosed)) {}
  std::optional<std::string> next() {
    if (prompt_ && !writeAndFlush(*prompt_, kPrompt)) outputClosed_();
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    ++number_;
    return line;
  }
  int number() const { return number_; }

 private:
  std::istream& in_;
  std::ostream* prompt_;
  std::function<void()> outputClosed_;
  int number_ = 0;
};

// The lines the reader thread hands to the main thread, in order. A line is
// done when the main thread (or an open alert) has carried it out.
class Inbox {
 public:
  std::uint64_t push(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
    changed_.notify_all();
    return ++pushed_;
  }
  std::optional<std::string> tryTake() {
    std::lock_guard lock(mutex_);
    return takeLocked();
  }
  // The source of an open alert: waits for the next line; nothing once the
  // input has ended. It waits in the alert's modal loop, so main-queue work
  // runs meanwhile (the line's own drain block wakes the loop).
  std::optional<std::string> take() {
    {
      std::lock_guard lock(mutex_);
      modalWaiting_ = true;
      changed_.notify_all();
    }
    platform::sim::runNestedMainLoop(
        [this] {
          std::lock_guard lock(mutex_);
          return !lines_.empty() || closed_;
        },
        std::nullopt);
    std::lock_guard lock(mutex_);
    modalWaiting_ = false;
    auto line = takeLocked();
    changed_.notify_all();
    return line;
  }
  void markDone() {
    std::lock_guard lock(mutex_);
    ++done_;
    changed_.notify_all();
  }
  // Waits until the line with this ticket is done, or an alert has taken it
  // and waits for more input.
  void waitFor(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= ticket || (modalWaiting_ && lines_.empty()) || closed_; });
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }
  // Whether the run no longer takes lines (a signal, or its end).
  bool closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }

 private:
  std::optional<std::string> takeLocked() {
    if (lines_.empty()) return std::nullopt;
    auto line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
  std::uint64_t pushed_ = 0, done_ = 0;
  bool modalWaiting_ = false;
  bool closed_ = false;
};

// Waits on a thread of its own for the ending signals (blocked in every
// thread) and calls `onEnd` for the first, or for the output closing if that
// comes first: either asks for the end of the run, once. Its thread is
// stopped and joined by `stop` or the destructor, so it never outlives what
// `onEnd` reaches; a signal that lands later, or an output that closes
// then, is ignored.
class SignalWatcher {
 public:
  SignalWatcher(const sigset_t& signals, std::function<void()> onEnd)
      : signals_(signals), onEnd_(std::move(onEnd)), thread_([this] { watch(); }) {}
  ~SignalWatcher() { stop(); }
  SignalWatcher(const SignalWatcher&) = delete;
  SignalWatcher& operator=(const SignalWatcher&) = delete;

  void stop() {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      stopping_ = true;
    }
    // A signal aimed at the watcher's thread alone wakes its wait.
    int wake = SIGTERM;
    for (int s : {SIGTERM, SIGINT})
      if (sigismember(&signals_, s) == 1) wake = s;
    pthread_kill(thread_.native_handle(), wake);
    thread_.join();
    // The end is under way: a later ending signal must not cut it short (a
    // thread the runtime starts at exit may not block it), so it is ignored,
    // and one already pending is dropped.
    for (int s : {SIGTERM, SIGINT, SIGHUP})
      if (sigismember(&signals_, s) == 1) std::signal(s, SIG_IGN);
  }

  // The console's output closed (from the thread whose write failed): the
  // run ends as an ending signal ends it.
  void outputClosed() {
    std::lock_guard lock(mutex_);
    askToEnd();
  }

 private:
  void watch() {
    while (true) {
      int received = 0;
      if (sigwait(&signals_, &received) != 0) return;
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      askToEnd();
    }
  }
  // mutex_ held.
  void askToEnd() {
    if (stopping_ || asked_) return;
    asked_ = true;
    onEnd_();
  }

  sigset_t signals_;
  std::function<void()> onEnd_;
  std::mutex mutex_;
  bool stopping_ = false;
  bool asked_ = false;
  std::thread thread_;  // last: started once everything above is set
};

// On the virtual clock the main thread runs the app and carries out the lines;
// a thread of its own reads them. From a terminal or a pipe it reads one at a
// time as the main thread asks, so a prompt never comes before what the line
// before printed and no line is read that the run will not carry out; from a
// file it reads ahead, so the main thread seldom waits for it and the two
// seldom have to wake each other. Either way an ending signal can close the
// input while the reading thread waits for it.
class LineHandoff {
 public:
  // How the reading thread reads: one line when asked, or ahead of the asking
  // (from a file, whose reads always return).
  enum class Reading { whenAsked, ahead };
  explicit LineHandoff(Reading reading) : reading_(reading) {}

  // The main thread's source of lines: the next one, or nothing once the
  // input has ended (and every line read was taken) or a signal closed it.
  std::optional<std::string> next() {
    std::unique_lock lock(mutex_);
    wanted_ = true;
    if (lines_.empty() && readerWaiting_) changed_.notify_all();
    mainWaiting_ = true;
    changed_.wait(lock, [&] { return !lines_.empty() || ended_ || closed_; });
    mainWaiting_ = false;
    if (closed_ || lines_.empty()) return std::nullopt;
    auto [number, line] = std::move(lines_.front());
    lines_.pop_front();
    taken_ = number;
    wanted_ = false;
    // A reader held back by a full stock goes on once half of it is taken.
    if (reading_ == Reading::ahead && readerWaiting_ && lines_.size() <= kReadAhead / 2) changed_.notify_all();
    return std::move(line);
  }
  // The number of the line the main thread took last (0 before the first).
  int taken() {
    std::lock_guard lock(mutex_);
    return taken_;
  }
  // The reading thread waits until a line may be read; false once closed.
  bool waitUntilWanted() {
    std::unique_lock lock(mutex_);
    readerWaiting_ = true;
    changed_.wait(lock, [&] {
      if (closed_) return true;
      return reading_ == Reading::whenAsked ? wanted_ && lines_.empty() : lines_.size() < kReadAhead;
    });
    readerWaiting_ = false;
    readingNow_ = !closed_;
    return readingNow_;
  }
  // Hands over the line read (numbered from 1), or the end of the input.
  void hand(int number, std::string line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(number, std::move(line));
    readingNow_ = false;
    if (mainWaiting_) changed_.notify_all();
  }
  void end() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    readingNow_ = false;
    changed_.notify_all();
  }
  // Whether the reading thread is reading input that may never come.
  bool waitsForInput() {
    std::lock_guard lock(mutex_);
    return readingNow_ && reading_ == Reading::whenAsked;
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

 private:
  static constexpr std::size_t kReadAhead = 256;
  const Reading reading_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::pair<int, std::string>> lines_;
  int taken_ = 0;
  bool wanted_ = false;
  bool mainWaiting_ = false;
  bool readerWaiting_ = false;
  bool readingNow_ = false;
  bool ended_ = false;
  bool closed_ = false;
};

ProgramPlaces programPlaces(char** argv, const char* sourceDir) {
  ProgramPlaces places;
  std::error_code ec;
  places.executable = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argv && argv[0]) places.executable = std::filesystem::absolute(argv[0], ec);
  if (sourceDir) places.sourceDir = sourceDir;
  if (const char* v = std::getenv("XDG_DATA_HOME")) places.xdgDataHome = v;
  if (const char* v = std::getenv("HOME")) places.home = v;
  return places;
}

// Whether the commands come from a regular file (a script, or standard input
// redirected from one), which can be read to its end without waiting.
bool inputIsAFile(const ConsoleOptions& options) {
  if (options.script) {
    std::error_code ec;
    return std::filesystem::is_regular_file(*options.script, ec);
  }
  struct stat input {};
  return ::fstat(STDIN_FILENO, &input) == 0 && S_ISREG(input.st_mode);
}

void reportFailure(const Console& console, const ConsoleOptions& options, int line) {
  if (!console.failed()) return;
  std::cerr << "orvane: " << (options.script ? options.script->string() : std::string("input")) << ":" << line
            << ": " << console.lastError() << "\n";
}

int runVirtual(Console& console, const ConsoleOptions& options, std::istream& in, bool interactive,
               const sigset_t& signals) {
  LineHandoff handoff(inputIsAFile(options) ? LineHandoff::Reading::ahead : LineHandoff::Reading::whenAsked);
  // An ending signal, or the output closing, closes the input: the run ends
  // through the app's termination pass once the line being carried out is done.
  SignalWatcher watcher(signals, [&handoff] { handoff.close(); });
  console.setOutputClosedHandler([&watcher] { watcher.outputClosed(); });
  std::atomic<bool> readerFinished{false};
  std::thread reader([&] {
    LineReader lines(in, interactive ? &std::cout : nullptr, [&watcher] { watcher.outputClosed(); });
    while (handoff.waitUntilWanted()) {
      auto line = lines.next();
      if (!line) break;
      handoff.hand(lines.number(), std::move(*line));
    }
    handoff.end();
    readerFinished = true;
  });
  if (interactive) console.launch();
  const int status = console.runVirtual([&] { return handoff.next(); });
  reportFailure(console, options, handoff.taken());
  watcher.stop();
  handoff.close();
  console.end();
  console.setOutputClosedHandler(nullptr);
  std::cout.flush();
  if (readerFinished || !handoff.waitsForInput()) {
    reader.join();
    return status;
  }
  // Ended by a signal while the reader waits for input it will never get:
  // everything is written and the home let go of, so leave without waiting.
  std::cerr.flush();
  std::_Exit(status);
}

// Real time: the main thread runs the app's run loop; this thread reads the
// commands and hands each to the main queue, except `wait`, which it sleeps
// itself so the app runs on meanwhile.
int runReal(Console& console, const ConsoleOptions& options, std::istream& in, bool interactive,
            const sigset_t& signals) {
  Inbox inbox;
  // An open alert takes its lines from the inbox and carries them out inside
  // the app's modal loop; each is done once carried out.
  auto drain = [&console, &inbox] {
    // While an alert is open its modal loop takes the lines.
    if (console.alertOpen()) return;
    while (auto line = inbox.tryTake()) {
      console.execute(*line);
      inbox.markDone();
    }
  };
  // After each line an alert carried out, a drain is queued: when the line
  // closed the alert, the lines that came meanwhile run once its loop is over.
  console.setModalSource([&inbox] { return inbox.take(); },
                         [&inbox, drain] {
                           inbox.markDone();
                           platform::mainQueue().async(drain);
                         });

  // The ending signals, and the output closing, end the app through its
  // termination pass. The watcher is stopped before the inbox goes, so no
  // ending reaches a finished run.
  SignalWatcher watcher(signals, [&inbox, &console] {
    inbox.close();
    platform::mainQueue().async([&console] { console.terminate(); });
  });
  console.setOutputClosedHandler([&watcher] { watcher.outputClosed(); });

  std::atomic<bool> readerFinished{false};
  std::atomic<int> lineNumber{0};
  std::thread reader([&] {
    LineReader lines(in, interactive ? &std::cout : nullptr, [&watcher] { watcher.outputClosed(); });
    while (!console.quitRequested() && !inbox.closed()) {
      auto line = lines.next();
      if (!line || inbox.closed()) break;
      lineNumber = lines.number();
      auto words = splitCommand(*line).valueOr(Args{});
      if (!words.empty() && words[0] == "wait" && words.size() == 2 && !console.alertOpen()) {
        if (auto seconds = parseSeconds(words[1])) {
          if (!console.launched()) platform::mainQueue().sync([&console] { console.launch(); });
          std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
          continue;
        }
      }
      // The keyboard is the person's, not the app's: in real time a key is
      // pressed from this thread, and the command waits here for the app to
      // take it while the main thread runs on.
      if (!words.empty() && pressesKeys(words[0]) && !console.alertOpen()) {
        if (!console.launched()) platform::mainQueue().sync([&console] { console.launch(); });
        console.execute(*line);
        continue;
      }
      const auto ticket = inbox.push(*line);
      platform::mainQueue().async(drain);
      inbox.waitFor(ticket);
    }
    inbox.close();
    readerFinished = true;
    platform::mainQueue().async([&console] { console.terminate(); });
  });

  if (interactive) console.launch();
  platform::runMainLoop();

  reportFailure(console, options, lineNumber);
  const int status = console.failed() ? 1 : 0;
  // The end is under way: a later signal changes nothing, and the reader
  // carries out no more lines.
  watcher.stop();
  inbox.close();
  console.end();
  console.setOutputClosedHandler(nullptr);
  std::cout.flush();
  if (readerFinished) {
    reader.join();
    return status;
  }
  // Ended while the reader still waits for input it will never get:
  // everything is written and the home let go of, so leave without waiting.
  std::cerr.flush();
  std::_Exit(status);
}

// Opens the null device on each standard descriptor found closed, before
// any other file is opened: a file the run opens (the home's lock above
// all) would otherwise take its number, and what is written to standard
// output or error would go into it.
void openClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    // The lowest free number is this one, those below it being open.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int run(int argc, char** argv, const char* sourceDir) {
  openClosedStandardDescriptors();
  // A closed output (a pipe whose reader ended) is one more orderly end of
  // the run: its write fails with EPIPE, which the console's writes take as
  // the end (see writeAndFlush), instead of SIGPIPE killing the process
  // before it saves. Ignored before any thread starts, so it holds in all.
  std::signal(SIGPIPE, SIG_IGN);
  const auto arguments = parseArguments(argc, argv, programPlaces(argv, sourceDir));
  if (arguments && arguments->help) {
    std::cout << usage();
    return 0;
  }
  if (!arguments) {
    std::cerr << "orvane: " << arguments.error() << "\n" << usage();
    return 1;
  }
  const ConsoleOptions* options = &arguments->options;

  std::ifstream script;
  if (options->script) {
    script.open(*options->script);
    if (!script) {
      std::cerr << "orvane: " << options->script->string() << ": cannot read the script\n";
      return 1;
    }
  }
  std::istream& in = options->script ? static_cast<std::istream&>(script) : std::cin;
  const bool interactive = !options->script && ::isatty(STDIN_FILENO);

  // Block the ending signals (an interrupt, a termination, the terminal
  // closing) in every thread before any is started; a thread of our own waits
  // for them and ends the run through the app's termination pass.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  Console console(std::cout);
  console.setStopOnError(options->script.has_value());
  if (auto booted = console.boot(*options); !booted) {
    std::cerr << "orvane: " << booted.error() << "\n";
    return 1;
  }
  if (options->virtualClock) return runVirtual(console, *options, in, interactive, signals);
  return runReal(console, *options, in, interactive, signals);
}

}  // namespace orvane::console
