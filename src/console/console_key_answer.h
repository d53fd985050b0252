// The answer of a command that presses keys (`key`, `hold`, `media`): a line
// per event the command made (when, what, and where it ended), then what the
// command adds; and the steps such a command takes around its events: letting
// them run, reading the app where its state may be read.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/command_table.h"
#include "console/console.h"
#include "platform/core/dispatch.h"

namespace orvane::console {

// Modifier flags as words: "control+option"; empty for none.
std::string modifierWords(std::uint64_t flags);
// A media key's name as `media` takes it, or its type number.
std::string mediaKeyName(int type);

// The modifiers argument at `index` of a key command (none when it has no
// such argument); nothing, after printing the error, when it names none.
std::optional<std::uint64_t> modifiersArgument(Console& console, const Args& args, std::size_t index);

// Lets the events the person made run their course: on the virtual clock
// `seconds` pass; on the real one the console waits as long, then for the
// stream and the app to finish what is due.
void letInputRun(Console& console, double seconds);

// Lets the work queued before a key command (a reconfiguration an
// arrangement change asked for, a drag's writes) run first, as it does before
// the key's events reach the app: what the command reads before the key is
// then what the key meets. Run within the command's answer, so the lines that
// work causes come after it, as they did.
void meetQueuedWork(Console& console);

// What became of the first event a command made.
struct FirstEvent {
  bool keptBySystem = false;  // no tap took it: the system's own handling
  bool seenByTap = false;     // an event tap saw it (and let it pass, when kept)
  bool hotKey = false;        // a recorded shortcut's handlers ran for it
  bool reachedAppAlone = false;  // it reached the app, and nothing there took it
  std::uint64_t modifiers = 0;  // the modifier flags it carried
};

// A key command's answer: a line per event the command made (when, what, and
// where it ended), then what the command adds (what a recorder took, why no
// display took a key). It is the command's answer, so the lines the events
// cause (the app's log) come after it; when an alert the events opened prints
// it early, the lines made since follow as they come. The stream's record is
// emptied before and as it is read, so a command keeps (and copies) only its
// own events however long the console runs.
class KeyAnswer {
 public:
  explicit KeyAnswer(Console& console);
  // The events the stream has finished with so far, as lines; what became of the first.
  FirstEvent takeEvents();
  void add(std::string line);
  // Prints the answer (or, printed early, the lines added since), then what waited for it.
  void finish();

 private:
  struct Lines {
    std::mutex mutex;
    double bootTime = 0;
    std::vector<std::string> lines;
    std::size_t given = 0;
    bool anyEvent = false;
    FirstEvent first;

    void takeEvents();
    std::vector<std::string> takeUngiven();
  };
  Console& console_;
  std::shared_ptr<Lines> lines_;
  Console::AnswerTicket ticket_ = 0;
};

// Runs `read` where the app's state may be read: the main thread (key commands
// run on the reading thread in real time).
template <class Read>
auto onMainThread(Console& console, Read read) {
  if (console.onVirtualClock()) return read();
  decltype(read()) result{};
  platform::mainQueue().sync([&] { result = read(); });
  return result;
}

}  // namespace orvane::console
