#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/application.h"
#include "base/device.h"
#include "base/token.h"
#include "console/console_lines.h"
#include "console/console_menu.h"
#include "console/console_protections.h"
#include "console/console_text.h"
#include "platform/core/clock.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"
#include "platform/sim/machine.h"
#include "platform/sim/reset.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"

namespace orvane::console {
namespace {

constexpr std::string_view kLaunchMark = "@launch";

// Unknown commands count as needing the app: the launch comes first, then the error.
bool needsApp(const std::string& name) {
  const Command* command = findCommand(name);
  return !command || command->needsApp == NeedsApp::yes;
}

}  // namespace

bool writeAndFlush(std::ostream& out, std::string_view text) {
  // The stream keeps no reason of its own: the failed write's errno tells a
  // closed pipe (SIGPIPE is ignored, so the write fails instead of ending
  // the process) from any other failure.
  errno = 0;
  out << text;
  out.flush();
  return out.good() || errno != EPIPE;
}

Console::Console(std::ostream& out) : out_(out) {}

Console::~Console() { end(); }

void Console::end() {
  if (!holdsHome_) return;
  holdsHome_ = false;
  if (booted_) {
    booted_ = false;
    platform::sim::setLogEcho(nullptr);
    platform::sim::setStandardOutputEcho(nullptr);
    platform::sim::setAlertResponder(nullptr);
    platform::sim::setCredentialResponder(nullptr);
    platform::sim::setPanelResponder(nullptr);
    platform::Application::shared()->onTerminate = nullptr;
    if (mainWatch_) platform::removeReconfigurationCallback(*mainWatch_);
    mainWatch_.reset();
    tearDownApplication();
  }
  // The settings and what the machine keeps across restarts are on disk, and
  // the home is free, before the run ends.
  platform::sim::endMachine();
}

void Console::writeLine(const std::string& line) {
  if (!writeAndFlush(out_, line + '\n') && outputClosed_) outputClosed_();
}

void Console::print(const std::string& line) {
  std::lock_guard lock(outMutex_);
  // Lines wait for the answer of the command that caused them.
  if (!answers_.empty()) {
    held_.push_back(line);
    return;
  }
  writeLine(line);
}

void Console::printOwn(const std::string& line) {
  printOwn(line, settingsNow());
}

void Console::printOwn(const std::string& line, const SettingsMark::Now& settings) {
  std::lock_guard lock(outMutex_);
  if (!answers_.empty()) printAnswers(answers_.size(), settings);
  writeLine(line);
}

void Console::printAnswers(std::size_t end, const SettingsMark::Now& settings) {
  end = std::min(end, answers_.size());
  for (std::size_t i = 0; i < end; ++i) {
    const auto& answer = answers_[i];
    // Whatever prints it (its command's end, an alert opening, an error
    // after it), an answer that stored settings this run does not save says so.
    const auto tail = answer.settings.notSavedTail(settings);
    if (!answer.lines) {
      writeLine(answer.words + changesSince(answer.mark) + tail);
    } else {
      auto lines = answer.lines();
      if (!lines.empty()) lines.back() += tail;
      for (const auto& line : lines) writeLine(line);
    }
    if (!answer.places) continue;
    for (const auto& line : movedDisplayLines(*answer.places, answer.named)) writeLine(line);
  }
  answers_.erase(answers_.begin(), answers_.begin() + static_cast<std::ptrdiff_t>(end));
  if (!answers_.empty()) return;
  auto held = std::move(held_);
  held_.clear();
  for (auto& line : held) writeLine(line);
}

SettingsMark::Now Console::settingsNow() {
  // The reason is read only when an answer waiting changed the settings, so
  // an answer costs the same whether the run saves them or not.
  return SettingsMark::Now::read([this](std::uint64_t changes) {
    std::lock_guard lock(outMutex_);
    return std::any_of(answers_.begin(), answers_.end(),
                       [changes](const PendingAnswer& a) { return a.settings.changedBy(changes); });
  });
}

void Console::printAllAnswers() {
  const auto settings = settingsNow();
  std::lock_guard lock(outMutex_);
  printAnswers(answers_.size(), settings);
}

Console::AnswerTicket Console::addAnswer(std::string words, std::function<std::vector<std::string>()> lines,
                                         int printAt) {
  // Read before the output's lock: the settings store logs under its own.
  SettingsMark settings;
  std::lock_guard lock(outMutex_);
  const int depth = depth_;
  answers_.push_back({nextTicket_, std::move(words), std::move(lines), screenMark(), depth, depth + printAt, {}, {},
                      std::move(settings)});
  return nextTicket_++;
}

Console::AnswerTicket Console::beginAnswer(std::string words) { return addAnswer(std::move(words), {}, 0); }

Console::AnswerTicket Console::beginAnswerLines(std::function<std::vector<std::string>()> lines) {
  return addAnswer("", std::move(lines), 0);
}

Console::AnswerTicket Console::beginReadBack(std::function<std::string()> read) {
  return beginAnswerLines([read = std::move(read), given = false]() mutable -> std::vector<std::string> {
    if (std::exchange(given, true)) return {};
    return {read()};
  });
}

void Console::beginAlertAnswer(std::string words) { addAnswer(std::move(words), {}, -1); }

void Console::reportMovedDisplays(AnswerTicket ticket, std::vector<std::uint32_t> named) {
  auto places = displayPlaces();
  std::lock_guard lock(outMutex_);
  for (auto& answer : answers_)
    if (answer.ticket == ticket) {
      answer.places = std::move(places);
      answer.named = std::move(named);
    }
}

void Console::finishAnswer(AnswerTicket ticket, const std::string& more) {
  // The settings are read outside the output's lock, as they were marked.
  const auto settings = settingsNow();
  std::lock_guard lock(outMutex_);
  for (std::size_t i = 0; i < answers_.size(); ++i)
    if (answers_[i].ticket == ticket) {
      answers_[i].words += more;
      return printAnswers(i + 1, settings);
    }
}

bool Console::error(const std::string& why) {
  lastError_ = why;
  const auto settings = settingsNow();
  std::lock_guard lock(outMutex_);
  // The error is the command's answer: its own answer line gives way.
  const int depth = depth_;
  std::erase_if(answers_, [depth](const PendingAnswer& a) { return a.madeAt == depth; });
  printOwn("error: " + why, settings);
  return false;
}

bool Console::alertOpen() const {
  std::lock_guard lock(alertMutex_);
  return openAlert_.has_value();
}

platform::Result<void> Console::boot(const ConsoleOptions& options) {
  // Holding the home makes its folders as it walks to it, and a refusal says
  // why: a folder on the way that may not be passed through, a link, another run.
  platform::sim::FreshMachineOptions fresh;
  fresh.home = options.home;
  fresh.virtualClock = options.virtualClock;
  fresh.logToStderr = false;
  // A run on a home a run used before is the same Mac restarted.
  fresh.keptState = platform::sim::KeptState::restore;
  if (auto started = platform::sim::tryFreshMachine(fresh); !started)
    return platform::failure(started.error() + ", or give --home another folder");
  holdsHome_ = true;
  resetAppGlobals();
  options_ = options;
  virtual_ = options.virtualClock;
  echoLog_ = options.echoLog;
  launched_ = false;
  terminated_ = false;
  quit_ = false;
  failed_ = false;

  auto description = platform::sim::loadMachineDescription(options.machine.string());
  if (!description) return platform::failure(description.error());
  const auto bootLog = platform::sim::logMark();
  if (auto booted = platform::sim::bootMachine(*description); !booted) return booted;
  booted_ = true;
  bootTime_ = platform::secondsSinceReferenceDate();

  // What the machine logged while it booted (a state file it passed over) comes first.
  if (echoLog_)
    for (const auto& message : platform::sim::logSince(bootLog)) print("log: " + oneLine(message));
  platform::sim::setLogEcho([this](const std::string& message) {
    if (echoLog_) print("log: " + oneLine(message));
  });
  // What the app writes to its standard output shows whatever the log option.
  platform::sim::setStandardOutputEcho([this](const std::string& line) { print("stdout: " + oneLine(line)); });
  platform::sim::setAlertResponder([this](const platform::sim::AlertRecord& alert) { return runAlert(alert); });
  platform::sim::setPanelResponder([this](const platform::sim::PanelRecord& panel) { return runPanel(panel); });
  // Quit in the app's own menu (or its quit shortcut) ends the run as the
  // quit command does, and says so: the lines after it are not carried out.
  platform::Application::shared()->onTerminate = [this] {
    print("the app quit: the console ends here and carries out no further line");
    requestQuit();
  };
  // The administrator's credentials prompt is answered like an alert: the
  // first button approves; the second, or the run ending, cancels.
  platform::sim::setCredentialResponder([this](const std::string& source) {
    platform::sim::AlertRecord prompt;
    prompt.messageText = "Administrator credentials requested";
    prompt.informativeText = source;
    prompt.buttons = {"Allow", "Cancel"};
    const auto answer = runAlert(prompt);
    return !answer.modalResponse && answer.button == 0;
  });
  return {};
}

// An open or save panel is answered like an alert with one field, the path
// chosen (a path of the simulated Mac): OK (with the path typed, if any) or Cancel.
platform::sim::PanelAnswer Console::runPanel(const platform::sim::PanelRecord& panel) {
  platform::sim::AlertRecord prompt;
  prompt.messageText = platform::sim::describePanel(panel);
  prompt.buttons = {"OK", "Cancel"};
  platform::sim::AlertAccessoryItem path;
  path.kind = "textField";
  path.identifier = "path";
  path.editable = true;
  prompt.accessory.push_back(path);
  const auto answer = runAlert(prompt, OpenPanel{panel.kind, panel.kind + " " + quotedText(panel.title)});
  if (answer.modalResponse) return platform::sim::PanelAnswer::unanswered();
  platform::sim::PanelAnswer result;
  result.ok = answer.button == 0;
  if (result.ok && !answer.edits.empty()) result.path = answer.edits.front().text;
  return result;
}

std::optional<std::string> Console::openPanelKind() const {
  std::lock_guard lock(alertMutex_);
  if (!openPanel_) return std::nullopt;
  return openPanel_->kind;
}

std::optional<std::string> Console::openAlertName() const {
  std::lock_guard lock(alertMutex_);
  if (!openAlert_) return std::nullopt;
  return alertName(*openAlert_, openPanel_);
}

std::string Console::alertName(const platform::sim::AlertRecord& alert, const std::optional<OpenPanel>& panel) {
  return panel ? panel->name : "alert " + quotedText(alert.messageText);
}

platform::sim::AlertAnswer Console::runAlert(const platform::sim::AlertRecord& record,
                                             const std::optional<OpenPanel>& panel) {
  // An alert opened while another is open (by work its modal loop ran) is
  // answered first; the other is open again once it has closed.
  std::optional<platform::sim::AlertRecord> outer;
  std::optional<OpenPanel> outerPanel;
  {
    std::lock_guard lock(alertMutex_);
    outer = std::exchange(openAlert_, record);
    outerPanel = std::exchange(openPanel_, panel);
    pressed_.reset();
    typed_.clear();
    shown_.push_back(alertName(record, panel));
  }
  // The commands the alert's loop reads come after the answers of those that opened it.
  printAllAnswers();
  (void)findCommand("alert")->handler(*this, {});  // the person sees it open
  // The alert is modal: commands come from the modal source until a button is
  // pressed, or until the run ends (`quit`, the end of the input, an ending
  // signal, an output that closed), which presses none.
  while (!quit_) {
    {
      std::lock_guard lock(alertMutex_);
      if (pressed_) break;
    }
    if (pendingLine_) {
      // The line that launched the app is now read by the alert it opened;
      // whoever passed it in marks it done.
      auto line = std::move(*pendingLine_);
      pendingLine_.reset();
      execute(line);
      continue;
    }
    auto line = modalSource_ ? modalSource_() : std::nullopt;
    if (!line) {
      quit_ = true;
      break;
    }
    execute(*line);
    if (modalLineDone_) modalLineDone_();
  }
  // Ended with no button pressed, the alert answers none: its caller takes
  // none of its actions, and the run goes on to the app's termination pass.
  auto answer = platform::sim::AlertAnswer::unanswered();
  {
    std::lock_guard lock(alertMutex_);
    if (pressed_) {
      answer = platform::sim::AlertAnswer::pressing(*pressed_);
      // The texts go into the editable fields in the order the alert shows them.
      std::size_t next = 0;
      for (std::size_t i = 0; i < record.accessory.size() && next < typed_.size(); ++i)
        if (record.accessory[i].editable) {
          platform::sim::AccessoryEdit edit;
          edit.index = i;
          edit.text = typed_[next++];
          answer.edits.push_back(std::move(edit));
        }
    }
    openAlert_ = std::move(outer);
    openPanel_ = std::move(outerPanel);
    pressed_.reset();
    typed_.clear();
  }
  // Said as the answer of the command that opened it, which goes on now.
  if (answer.modalResponse) beginAnswer(alertName(record, panel) + " closed unanswered: the run ends");
  // No command is running to print the answer when it ends (an alert the
  // app opened by itself, in real time): print it now.
  if (depth_ == 0) printAllAnswers();
  return answer;
}

void Console::launch() {
  if (launched_ || !booted_) return;
  launched_ = true;
  mainWatch_ = watchMainDisplayProtection(*this);
  launchApplication();
  if (virtual_) platform::sim::virtualClock().advance(0);
}

void Console::terminate() {
  if (terminated_ || !booted_) return;
  if (unsettledDrag_) settle();
  launch();
  terminated_ = true;
  terminateApplication();
  if (virtual_) platform::sim::virtualClock().advance(0);
}

void Console::letTimePass(double seconds) {
  if (virtual_)
    platform::sim::virtualClock().advance(seconds);
  else
    platform::sim::runNestedMainLoop(nullptr, seconds);
}

bool Console::execute(const std::string& line) {
  ++depth_;
  const bool ok = executeLine(line);
  // The answers this command leaves (its own, an alert's it answered) are
  // printed now, then the lines that waited for them.
  {
    const auto settings = settingsNow();
    std::lock_guard lock(outMutex_);
    const int depth = depth_;
    std::size_t end = 0;
    for (std::size_t i = 0; i < answers_.size(); ++i)
      if (answers_[i].printAt >= depth) end = i + 1;
    printAnswers(end, settings);
  }
  --depth_;
  return ok;
}

bool Console::executeLine(const std::string& line) {
  auto split = splitCommand(line);
  Args words = split ? std::move(*split) : Args{};
  if (split && words.empty()) return true;
  bool ok = true;
  if (!split) {
    ok = error(split.error());
  } else if (words.front().starts_with(kLaunchMark)) {
    if (words.front() != kLaunchMark) {
      ok = error(unknownCommandText(words.front()));
    } else if (launched_) {
      ok = error("the app has already launched; @launch applies only to commands before it");
    } else {
      words.erase(words.begin());
      ok = words.empty() ? error("@launch needs a command") : dispatch(words);
    }
  } else if (!launched_ && needsApp(words.front())) {
    // The first ordinary command launches the app. An alert the launch opens
    // is the first thing the person sees, so this very line goes to it.
    pendingLine_ = line;
    launch();
    if (pendingLine_) {
      pendingLine_.reset();
      ok = dispatch(words);
    }
  } else if (settleDragBefore(line, words)) {
    ok = dispatch(words);
  }
  if (!ok && stopOnError_) {
    failed_ = true;
    quit_ = true;
  }
  return ok;
}

bool Console::settleDragBefore(const std::string& line, const Args& words) {
  if (!unsettledDrag_) return true;
  if (words.size() >= 4 && words[0] == "slide" && words[1] == unsettledDrag_->first &&
      words[2] == unsettledDrag_->second)
    return true;
  // An alert the drag's work opens reads this very line first, as the person
  // typed it after the drag.
  pendingLine_ = line;
  settle();
  if (!pendingLine_) return false;
  pendingLine_.reset();
  return true;
}

bool Console::dispatch(const Args& words) {
  const Command* command = findCommand(words.front());
  if (!command) return error(unknownCommandText(words.front()));
  // The way out of an open alert is the alert's own (the command itself is fine).
  if (command->whileAlertOpen == WhileAlertOpen::refused && alertOpen())
    return error("an alert is open: `alert` shows it, `answer N` presses its button N");
  Args args(words.begin() + 1, words.end());
  if (args.size() < command->minArguments || args.size() > command->maxArguments) return usageError(command->name);
  const bool ok = command->handler(*this, args);
  // A refused command shows how it is written, unless its error already did.
  if (!ok && !lastError_.starts_with("usage: ") && !lastError_.ends_with(" takes no arguments"))
    printOwn(command->usageLine());
  return ok;
}

bool Console::usageError(std::string_view name) {
  const Command* command = findCommand(name);
  if (!command) return error(unknownCommandText(name));
  if (command->maxArguments == 0) {
    // What it does take: the command alone, as every refusal shows it.
    error(std::string(name) + " takes no arguments");
    printOwn(command->usageLine());
    return false;
  }
  return error(command->usageLine());
}

bool Console::noAppDisplay(const std::string& idText) {
  std::string why = "the app has no display " + idText;
  if (beforeFirstPass()) why += " yet: " + firstPassHint();
  return error(why);
}

bool Console::passPending() const {
  return launched_ && app && app->displayReconfigurationToken && !app->displayReconfigurationToken->isIdle();
}

bool Console::beforeFirstPass() const {
  // The launch asks for a pass and the app has no devices until it has run.
  return passPending() && std::none_of(devices().begin(), devices().end(), [](const auto& d) { return d != nullptr; });
}

std::string Console::firstPassHint() {
  char text[120];
  std::snprintf(text, sizeof text, "the app configures its displays %.1f s after launch: `wait %.1f` first",
                kReconfigurationDelay, kReconfigurationDelay + 0.1);
  return text;
}

Console::ScreenMark Console::screenMark() const {
  ScreenMark mark;
  {
    std::lock_guard lock(alertMutex_);
    mark.shown = shown_.size();
  }
  for (auto& w : platform::sim::openWindows()) {
    if (w->isVisible())
      mark.windows.emplace_back(w->windowNumber(), w->title);
    else
      mark.offScreen.emplace_back(w->windowNumber(), w->isMiniaturized());
  }
  const auto status = statusItemWithMenu();
  mark.menuOpen = status && status->menu->isOpen();
  return mark;
}

std::string Console::changesSince(const ScreenMark& mark) const {
  std::string text;
  const auto all = platform::sim::windows();
  auto wasVisible = [&](int number) {
    return std::any_of(mark.windows.begin(), mark.windows.end(), [number](auto& w) { return w.first == number; });
  };
  for (auto& w : all)
    if (!w->isClosed() && w->isVisible() && !wasVisible(w->windowNumber()))
      text += "; window " + quotedText(w->title) + " opened";
  // The windows that were on screen and are no more: closed, in the Dock, or
  // hidden (ordered out, still open).
  for (auto& [number, title] : mark.windows) {
    auto it = std::find_if(all.begin(), all.end(), [number = number](auto& w) { return w->windowNumber() == number; });
    if (it == all.end() || (*it)->isClosed())
      text += "; window " + quotedText(title) + " closed";
    else if ((*it)->isMiniaturized())
      text += "; window " + quotedText(title) + " miniaturized";
    else if (!(*it)->isVisible())
      text += "; window " + quotedText(title) + " hidden";
  }
  // The windows that were off screen and still are, but hidden (ordered out)
  // then and in the Dock now, or the other way round.
  for (auto& [number, miniaturized] : mark.offScreen) {
    auto it = std::find_if(all.begin(), all.end(), [number = number](auto& w) { return w->windowNumber() == number; });
    if (it == all.end() || (*it)->isClosed() || (*it)->isVisible() || (*it)->isMiniaturized() == miniaturized) continue;
    text += "; window " + quotedText((*it)->title) + ((*it)->isMiniaturized() ? " miniaturized" : " hidden");
  }
  if (const auto status = statusItemWithMenu(); !mark.menuOpen && status && status->menu->isOpen())
    text += "; the status menu opened";
  std::lock_guard lock(alertMutex_);
  for (std::size_t i = mark.shown; i < shown_.size(); ++i) text += "; " + shown_[i] + " opened";
  return text;
}

std::optional<platform::sim::AlertRecord> Console::openAlert() const {
  std::lock_guard lock(alertMutex_);
  return openAlert_;
}

void Console::settle() {
  unsettledDrag_.reset();
  if (virtual_) platform::sim::virtualClock().advance(0);
}

void Console::leaveDragUnsettled(const std::string& display, const std::string& control) {
  unsettledDrag_.emplace(display, control);
}

void Console::pressAlertButton(int index, std::vector<std::string> texts) {
  std::lock_guard lock(alertMutex_);
  if (!openAlert_) return;
  pressed_ = index;
  typed_ = std::move(texts);
}

void Console::requestQuit() {
  quit_ = true;
  // With an alert open, the alert closes first (see runAlert) and the
  // termination pass follows once the app's modal loop has returned.
  if (!alertOpen())
    terminate();
  else if (!virtual_)
    platform::mainQueue().async([this] { terminate(); });
}

int Console::runVirtual(const LineSource& source) {
  setModalSource(source);
  while (!quit_) {
    auto line = source();
    if (!line) break;
    execute(*line);
  }
  terminate();
  return failed_ ? 1 : 0;
}

}  // namespace orvane::console
