// The program around the console: arguments, the input, and the two ways of
// running the app (one thread on the virtual clock, or the main run loop in
// real time with commands read on a thread of their own).
#include "console/program.h"

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

#include "console/console.h"
#include "console/console_options.h"
#include "console/console_text.h"
#include "platform/core/dispatch.h"

namespace orvane::console {
namespace {

constexpr const char* kPrompt = "orvane> ";

// Lines from a stream, counted, with a prompt before each read when a person types them.
class LineReader {
 public:
  LineReader(std::istream& in, std::ostream* prompt) : in_(in), prompt_(prompt) {}
  std::optional<std::string> next() {
    if (prompt_) {
      *prompt_ << kPrompt;
      prompt_->flush();
    }
    std::string line;
    if (!std::getline(in_, line)) return std::nullopt;
    ++number_;
    return line;
  }
  int number() const { return number_; }

 private:
  std::istream& in_;
  std::ostream* prompt_;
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
  // The source of an open alert: waits for the next line; nothing once the input has ended.
  std::optional<std::string> take() {
    std::unique_lock lock(mutex_);
    modalWaiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return !lines_.empty() || closed_; });
    modalWaiting_ = false;
    return takeLocked();
  }
  void markDone() {
    std::lock_guard lock(mutex_);
    ++done_;
    changed_.notify_all();
  }
  // Waits until the line with this ticket is done, or an alert waits for more input.
  void waitFor(std::uint64_t ticket) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return done_ >= ticket || modalWaiting_ || closed_; });
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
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

void reportFailure(const Console& console, const ConsoleOptions& options, int line) {
  if (!console.failed()) return;
  std::cerr << "orvane: " << (options.script ? options.script->string() : std::string("input")) << ":" << line
            << ": " << console.lastError() << "\n";
}

int runVirtual(Console& console, const ConsoleOptions& options, std::istream& in, bool interactive) {
  LineReader reader(in, interactive ? &std::cout : nullptr);
  if (interactive) console.launch();
  const int status = console.runVirtual([&] { return reader.next(); });
  reportFailure(console, options, reader.number());
  return status;
}

// Real time: the main thread runs the app's run loop; this thread reads the
// commands and hands each to the main queue, except `wait`, which it sleeps
// itself so the app runs on meanwhile.
int runReal(Console& console, const ConsoleOptions& options, std::istream& in, bool interactive,
            const sigset_t& signals) {
  Inbox inbox;
  // An open alert takes its lines from the inbox and carries them out inside
  // the app's modal loop; each is done once carried out.
  console.setModalSource([&inbox] { return inbox.take(); }, [&inbox] { inbox.markDone(); });
  auto drain = [&console, &inbox] {
    while (auto line = inbox.tryTake()) {
      console.execute(*line);
      inbox.markDone();
    }
  };

  std::atomic<bool> readerFinished{false};
  std::atomic<int> lineNumber{0};
  std::thread reader([&] {
    LineReader lines(in, interactive ? &std::cout : nullptr);
    while (!console.quitRequested()) {
      auto line = lines.next();
      if (!line) break;
      lineNumber = lines.number();
      auto words = splitCommand(*line);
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

  // SIGINT and SIGTERM end the app through its termination pass.
  std::thread([signals, &inbox, &console] {
    int received = 0;
    if (sigwait(&signals, &received) != 0) return;
    inbox.close();
    platform::mainQueue().async([&console] { console.terminate(); });
  }).detach();

  if (interactive) console.launch();
  platform::runMainLoop();

  reportFailure(console, options, lineNumber);
  const int status = console.failed() ? 1 : 0;
  std::cout.flush();
  if (readerFinished) {
    reader.join();
    return status;
  }
  // Ended by a signal while the reader still waits for input it will never
  // get: leave without waiting for it.
  std::cerr.flush();
  std::_Exit(status);
}

}  // namespace

int run(int argc, char** argv, const char* sourceDir) {
  bool help = false;
  std::string error;
  auto options = parseArguments(argc, argv, programPlaces(argv, sourceDir), help, error);
  if (help) {
    std::cout << usage();
    return 0;
  }
  if (!options) {
    std::cerr << "orvane: " << error << "\n" << usage();
    return 1;
  }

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

  // Block the ending signals in every thread before any is started; a thread of
  // our own waits for them (real time only: on the virtual clock they end the
  // process as usual).
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  if (!options->virtualClock) pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  Console console(std::cout);
  console.setStopOnError(options->script.has_value());
  if (!console.boot(*options, error)) {
    std::cerr << "orvane: " << error << "\n";
    return 1;
  }
  if (options->virtualClock) return runVirtual(console, *options, in, interactive);
  return runReal(console, *options, in, interactive, signals);
}

}  // namespace orvane::console
