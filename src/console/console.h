// The console: the person in front of the simulated Mac. It boots a machine
// description, launches the app on it and carries out commands, one a line,
// writing what the person would see to an output stream.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/command_table.h"
#include "console/console_lines.h"
#include "platform/core/result.h"
#include "platform/graphics/display_configuration.h"
#include "platform/sim/widgets.h"

namespace orvane::console {

struct ConsoleOptions {
  std::filesystem::path machine;             // the machine description
  std::filesystem::path home;                // the simulated home folder
  bool virtualClock = false;                 // time moves only with `wait`
  std::optional<std::filesystem::path> script;  // read commands from this file
  bool echoLog = true;                       // print the app's log lines
};

// The next command line, or nothing at the end of the input.
using LineSource = std::function<std::optional<std::string>()>;

// Writes `text` to `out` and flushes it. False when the write failed because
// nothing reads the output any more (a pipe whose reader has gone): that
// output has ended for good.
bool writeAndFlush(std::ostream& out, std::string_view text);

class Console {
 public:
  explicit Console(std::ostream& out);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Starts a fresh simulated Mac from the options' machine description and
  // home folder; refused, saying why, when the home cannot be made or held,
  // the description is unreadable or the machine refuses it.
  platform::Result<void> boot(const ConsoleOptions& options);

  // Where commands come from while an alert is open (the alert waits for
  // `answer N` from this source). The drivers set it; end of input ends the run.
  // `lineDone` is told after each such line has been carried out.
  void setModalSource(LineSource source, std::function<void()> lineDone = {}) {
    modalSource_ = std::move(source);
    modalLineDone_ = std::move(lineDone);
  }
  // In a script the first failing command ends the run.
  void setStopOnError(bool stop) { stopOnError_ = stop; }
  // Told, from the thread that wrote, when a line could not be written
  // because nothing reads the output any more; the drivers end the run then,
  // as the end of the input ends it. Set before the run starts.
  void setOutputClosedHandler(std::function<void()> handler) { outputClosed_ = std::move(handler); }

  // Launches the app (once). On the virtual clock the end of launching runs
  // at once, and an alert it opens is answered from the modal source.
  void launch();
  // Carries out one command line; false when it printed an error. A line that
  // is not marked `@launch` launches the app first.
  bool execute(const std::string& line);
  // Ends the app through its termination pass (once; launches it first if needed).
  void terminate();
  // Ends the run, once, after the termination pass: the app is torn down,
  // every setting and what the machine keeps across restarts are written, and
  // the home is let go of (its run.lock no longer names this run), so the
  // process may end at once. The destructor does it for a run not ended so.
  void end();

  // Reads commands from `source` on the virtual clock until `quit`, the end
  // of the input or (with stop-on-error) a failing command, then terminates.
  // Answers the exit status: 0, or 1 after a failing command in a script.
  int runVirtual(const LineSource& source);

  bool launched() const { return launched_; }
  bool quitRequested() const { return quit_; }
  bool failed() const { return failed_; }
  bool alertOpen() const;
  // The last error printed, for the drivers' messages.
  const std::string& lastError() const { return lastError_; }

  // Writes one line (safe from any thread: log lines arrive from every queue).
  void print(const std::string& line);

  // For the command handlers (the areas of the command table).
  // Prints "error: WHY"; answers false.
  bool error(const std::string& why);
  // Prints the usage of `command` as an error; answers false.
  bool usageError(std::string_view command);
  // Reads a display ID argument of a display the window server knows; prints
  // the error and answers nothing otherwise.
  std::optional<std::uint32_t> displayArgument(const std::string& text);
  // That the window server knows no display `idText`, and the displays it
  // knows: "no display 9 (the displays are 1, 2, 3 and 4)".
  static std::string noDisplayText(const std::string& idText);
  // Prints that the app has no display `idText` (with the hint below before
  // its first pass); answers false.
  bool noAppDisplay(const std::string& idText);
  // Whether the app has launched and not yet finished its first
  // reconfiguration pass, so it has no devices yet (main thread).
  bool beforeFirstPass() const;
  // Whether a display reconfiguration waits for its pass (the app holds its
  // media-key tap and its keys until the pass has run).
  bool passPending() const;
  // What to do then: "the app configures its displays 1.0 s after launch: `wait 1.1` first".
  static std::string firstPassHint();
  // What changed on screen since `mark` (an earlier screenMark()): windows
  // that became visible, alerts or panels shown, windows that closed, were
  // hidden (ordered out) or miniaturized, a window off screen that went from
  // hidden to miniaturized or back, and the status menu opening, as
  // "; window "TITLE" opened" parts of a command's answer line, in order.
  struct ScreenMark {
    std::size_t shown = 0;
    std::vector<std::pair<int, std::string>> windows;  // the visible windows' numbers and titles
    std::vector<std::pair<int, bool>> offScreen;  // the open windows not visible: numbers, whether miniaturized
    bool menuOpen = false;                         // the status menu
  };
  ScreenMark screenMark() const;
  std::string changesSince(const ScreenMark& mark) const;

  // A command's answer line comes before anything its action causes. The
  // command begins its answer (its first words, "pressed BUTTON") before it
  // acts; until the answer is printed, every other line (the app's log, a
  // command's effects) waits. The answer is printed, with what changed on
  // screen since it began, by finishAnswer, or earlier when an alert or a
  // panel opens, since the commands its modal loop reads come after it.
  // An error of the command takes the place of its answer. When this run does
  // not save the settings and the command changed them, its answer ends with
  // that the change holds for this run only, and why (see SettingsMark).
  using AnswerTicket = std::uint64_t;
  AnswerTicket beginAnswer(std::string words);
  // `more` follows the first words ("; on": the state a press left).
  void finishAnswer(AnswerTicket ticket, const std::string& more = "");
  // An answer of several lines that only the action makes known (the events a
  // key made and where each ended): `lines` gives those not given yet when
  // the answer is printed, by finishAnswer or earlier when an alert opens.
  // Until then the lines the action causes wait, as for any answer.
  AnswerTicket beginAnswerLines(std::function<std::vector<std::string>()> lines);
  // A one-line answer read back from the simulated Mac when it is printed (by
  // finishAnswer, or earlier when an alert the action opens prints it): what
  // the command left, not what it asked for.
  AnswerTicket beginReadBack(std::function<std::string()> read);
  // Adds to the answer `ticket`, begun just before, a line for each display
  // whose place changed meanwhile, after its own (as `displayPlaceText` says
  // it: "display 2 is at 1536,-120"), but for the displays its own words name.
  // For the commands that may change the arrangement: the one display they
  // ask for moves others to make way, or the app moves some.
  void reportMovedDisplays(AnswerTicket ticket, std::vector<std::uint32_t> named = {});
  // The open alert's answer: its button closes the alert once the command
  // has returned, so the answer line waits for what the app does next (it is
  // printed when the next alert or panel opens, or when the command that was
  // running when the alert opened ends).
  void beginAlertAnswer(std::string words);

  // The kind of the open or save panel on screen ("openPanel", "savePanel"), if one is.
  std::optional<std::string> openPanelKind() const;
  // How the console names the alert or panel on screen (`alert "TEXT"`,
  // `savePanel "TITLE"`), if one is.
  std::optional<std::string> openAlertName() const;
  // Time moves only with `wait`.
  bool onVirtualClock() const { return virtual_; }
  // Lets `seconds` pass while the app runs on (an open alert's modal loop
  // included): on the virtual clock it advances, in real time the main loop
  // runs that long.
  void letTimePass(double seconds);
  // Lets the work due now run (the app's main-queue work, announcements,
  // handlers): on the virtual clock here; on the real one it runs by itself.
  void settle();
  // `slide` lines of one slider with nothing between them are one quick drag:
  // the work each move queues (a monitor's writes among it) waits for the
  // next moves, as it would while the mouse moves, and settles once, before
  // the next line that is not a `slide` of that slider or at the end of the
  // input. `slide` calls this for the display ID and control it moved,
  // instead of settling.
  void leaveDragUnsettled(const std::string& display, const std::string& control);
  // When the simulated Mac booted (seconds since the reference date).
  double bootTime() const { return bootTime_; }
  // What the console booted: the machine description, the home folder, the clock.
  const ConsoleOptions& options() const { return options_; }
  // The alert on screen, if any, and pressing one of its buttons (0 is the
  // first) after typing `texts` into its editable fields, in order.
  std::optional<platform::sim::AlertRecord> openAlert() const;
  void pressAlertButton(int index, std::vector<std::string> texts = {});
  // Ends the app through its termination pass and then the console (with an
  // alert open, once the alert has closed).
  void requestQuit();

 private:
  bool executeLine(const std::string& line);
  bool dispatch(const Args& words);
  // Settles a drag left unsettled before `words` (the words of `line`),
  // unless they move it on. False when an alert the settling opened took the
  // line and carried it out.
  bool settleDragBefore(const std::string& line, const Args& words);
  // A line the command itself prints in place of its answer (an error, its
  // usage): printed at once, after the answers that came before it. The
  // settings as they are now (read before the output's lock) give those
  // answers their end.
  void printOwn(const std::string& line);
  void printOwn(const std::string& line, const SettingsMark::Now& settings);
  // Prints the answers not yet printed, in order, up to the one at `end`
  // (exclusive), each with what changed since it began and, when it changed
  // settings this run does not save, that it holds for this run only (from
  // `settings`, read before outMutex_ was taken); then, when none is left
  // waiting, the lines that waited for them (outMutex_ held).
  void printAnswers(std::size_t end, const SettingsMark::Now& settings);
  // Every answer waiting (outMutex_ not held).
  void printAllAnswers();
  // The settings as they are now, for the answers waiting (outMutex_ not held).
  SettingsMark::Now settingsNow();
  void writeLine(const std::string& line);
  // An open or save panel on screen: its kind and how the console names it.
  struct OpenPanel {
    std::string kind;
    std::string name;
  };
  // How the console names an alert or panel (`alert "TEXT"`, `savePanel "TITLE"`).
  static std::string alertName(const platform::sim::AlertRecord& alert, const std::optional<OpenPanel>& panel);
  platform::sim::AlertAnswer runAlert(const platform::sim::AlertRecord& alert,
                                      const std::optional<OpenPanel>& panel = std::nullopt);
  platform::sim::PanelAnswer runPanel(const platform::sim::PanelRecord& panel);

  std::ostream& out_;
  std::recursive_mutex outMutex_;
  bool virtual_ = false;
  bool echoLog_ = true;
  bool booted_ = false;
  bool holdsHome_ = false;  // boot held the home, and the run has not ended
  // Read by the reader thread of a real-time run as well.
  std::atomic<bool> launched_{false};
  bool terminated_ = false;
  std::atomic<bool> quit_{false};
  std::atomic<bool> failed_{false};
  bool stopOnError_ = false;
  double bootTime_ = 0;
  ConsoleOptions options_;
  std::string lastError_;
  LineSource modalSource_;
  std::function<void()> modalLineDone_;
  std::function<void()> outputClosed_;
  // The line that launched the app, or that settled a drag, until it is
  // carried out (an alert the launch or the drag's work opens takes it first).
  std::optional<std::string> pendingLine_;
  // The alert on screen and the button pressed, while it is open.
  mutable std::mutex alertMutex_;
  std::optional<platform::sim::AlertRecord> openAlert_;
  std::optional<int> pressed_;
  std::vector<std::string> typed_;
  std::optional<OpenPanel> openPanel_;
  // What the person saw open, in order ("alert \"TEXT\"", "savePanel \"TITLE\"").
  std::vector<std::string> shown_;
  // Answers waiting to be printed (see beginAnswer), in order, and the lines
  // waiting for them. `depth_` counts the commands being carried out, one
  // inside another while an alert's modal loop runs.
  struct PendingAnswer {
    AnswerTicket ticket = 0;
    std::string words;
    std::function<std::vector<std::string>()> lines;  // instead of words (see beginAnswerLines)
    ScreenMark mark;
    int madeAt = 0;   // the depth of the command that began it
    int printAt = 0;  // printed, at the latest, when the command at this depth ends
    // Where each display was when the answer began (see reportMovedDisplays),
    // and the displays its words name.
    std::optional<std::map<std::uint32_t, std::string>> places;
    std::vector<std::uint32_t> named;
    SettingsMark settings;  // the settings as it began
  };
  AnswerTicket addAnswer(std::string words, std::function<std::vector<std::string>()> lines, int printAt);
  std::vector<PendingAnswer> answers_;
  std::vector<std::string> held_;
  AnswerTicket nextTicket_ = 1;
  std::atomic<int> depth_{0};
  // The display ID and control of the drag left unsettled, while one is.
  std::optional<std::pair<std::string, std::string>> unsettledDrag_;
  // The watch on the main display, from the launch on (see console_protections.h).
  std::optional<platform::ReconfigurationCallbackToken> mainWatch_;
};

}  // namespace orvane::console
