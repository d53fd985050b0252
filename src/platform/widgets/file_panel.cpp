#include "platform/widgets/file_panel.h"

#include <deque>
#include <mutex>

#include "platform/core/detail/fatal.h"
#include "platform/core/log_sink.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"

namespace platform {
namespace {

struct PanelScript {
  std::mutex mutex;
  std::deque<sim::PanelAnswer> answers;
  sim::PanelResponder responder;
  std::vector<sim::PanelRecord> shown;
  PanelScript() {
    detail::registerResetHook("widgets.panels", [this] {
      std::lock_guard lock(mutex);
      answers.clear();
      responder = nullptr;
      shown.clear();
    });
  }
};

PanelScript& script() {
  static PanelScript s;
  return s;
}

}  // namespace

ModalResponse SavePanel::runModal() {
  sim::PanelRecord record;
  record.kind = kind();
  record.title = title;
  record.message = message;
  record.prompt = prompt;
  record.nameFieldStringValue = nameFieldStringValue;
  record.directoryPath = directoryPath;
  record.allowedContentTypes = allowedContentTypes;
  if (auto* open = dynamic_cast<OpenPanel*>(this)) {
    record.canChooseFiles = open->canChooseFiles;
    record.canChooseDirectories = open->canChooseDirectories;
    record.allowsMultipleSelection = open->allowsMultipleSelection;
  }
  std::optional<sim::PanelAnswer> answer;
  sim::PanelResponder responder;
  {
    auto& s = script();
    std::lock_guard lock(s.mutex);
    if (!s.answers.empty()) {
      answer = s.answers.front();
      s.answers.pop_front();
    }
    responder = s.responder;
  }
  if (!answer) {
    if (!responder) fatal("a " + kind() + " was shown with no scripted answer: " + sim::describePanel(record));
    answer = responder(record);
  }
  record.answer = *answer;
  path_ = answer->ok ? answer->path : std::nullopt;
  logInfo(kind() + " answered " + (answer->ok ? "OK" : "Cancel") + (path_ ? " with " + *path_ : ""));
  {
    auto& s = script();
    std::lock_guard lock(s.mutex);
    s.shown.push_back(record);
  }
  return answer->ok ? ModalResponse::ok : ModalResponse::cancel;
}

namespace sim {

void queuePanelAnswer(PanelAnswer answer) {
  std::lock_guard lock(script().mutex);
  script().answers.push_back(std::move(answer));
}

void setPanelResponder(PanelResponder responder) {
  std::lock_guard lock(script().mutex);
  script().responder = std::move(responder);
}

std::vector<PanelRecord> panelsShown() {
  std::lock_guard lock(script().mutex);
  return script().shown;
}

std::string describePanel(const PanelRecord& p) {
  std::string out = p.kind + " \"" + p.title + "\"";
  if (!p.message.empty()) out += " message \"" + p.message + "\"";
  if (!p.nameFieldStringValue.empty()) out += " name \"" + p.nameFieldStringValue + "\"";
  if (!p.directoryPath.empty()) out += " in " + p.directoryPath;
  for (auto& t : p.allowedContentTypes) out += " type " + t;
  return out;
}

}  // namespace sim
}  // namespace platform
