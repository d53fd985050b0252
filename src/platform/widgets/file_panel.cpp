#include "platform/widgets/file_panel.h"

#include <filesystem>

#include "platform/core/detail/fatal.h"
#include "platform/core/log_sink.h"
#include "platform/core/detail/home_folder.h"
#include "platform/core/paths.h"
#include "platform/core/unicode_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/detail/modal_script.h"

namespace platform {
namespace {

using PanelScript = widgets_detail::ModalScript<sim::PanelAnswer, sim::PanelRecord>;

PanelScript& panelScript() {
  static PanelScript s("widgets.panels");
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
  record.nameFieldLabel = nameFieldLabel;
  record.canCreateDirectories = canCreateDirectories;
  record.directoryPath = directoryPath;
  record.allowedContentTypes = allowedContentTypes;
  if (auto* open = dynamic_cast<OpenPanel*>(this)) {
    record.canChooseFiles = open->canChooseFiles;
    record.canChooseDirectories = open->canChooseDirectories;
    record.allowsMultipleSelection = open->allowsMultipleSelection;
  }
  auto [answer, responder] = panelScript().next();
  if (!answer) {
    if (!responder)
      core_detail::fatal("a " + kind() + " was shown with no scripted answer: " + sim::describePanel(record));
    answer = responder(record);
  }
  // An aborted session chooses nothing, whatever else the answer holds.
  if (answer->aborted) *answer = sim::PanelAnswer::unanswered();
  // The path is typed: a path that cannot be typed chooses nothing.
  if (answer->ok && answer->path) {
    if (auto why = sim::whyNotTypeable(*answer->path)) {
      logInfo(kind() + " chose nothing: " + *why + " into its path");
      answer->ok = false;
      answer->path.reset();
    } else {
      makeValidUtf8(*answer->path);
    }
  }
  record.answer = *answer;
  // A panel's URL names a real place: "." and ".." resolved on the Mac's
  // terms. An empty answer names none.
  path_.reset();
  if (answer->ok && answer->path && !answer->path->empty()) path_ = standardizedPath(*answer->path);
  // A save panel answers with a path in a folder the person picked, or made
  // with New Folder: the folder exists afterwards.
  if (path_ && !dynamic_cast<OpenPanel*>(this))
    (void)core_detail::reachInRoot(*path_, FinalLink::follow, core_detail::MakeFolders::yes);
  if (answer->aborted)
    logInfo(kind() + " closed unanswered");
  else
    logInfo(kind() + " answered " + (answer->ok ? "OK" : "Cancel") + (path_ ? " with " + *path_ : ""));
  panelScript().record(record);
  if (answer->aborted) return ModalResponse::abort;
  return answer->ok ? ModalResponse::ok : ModalResponse::cancel;
}

namespace sim {

void queuePanelAnswer(PanelAnswer answer) { panelScript().queue(std::move(answer)); }

void setPanelResponder(PanelResponder responder) { panelScript().setResponder(std::move(responder)); }

std::vector<PanelRecord> panelsShown() { return panelScript().shown(); }

std::string describePanel(const PanelRecord& p) {
  std::string out = p.kind + " \"" + p.title + "\"";
  if (!p.message.empty()) out += " message \"" + p.message + "\"";
  if (!p.nameFieldLabel.empty()) out += " label \"" + p.nameFieldLabel + "\"";
  if (!p.nameFieldStringValue.empty()) out += " name \"" + p.nameFieldStringValue + "\"";
  if (!p.directoryPath.empty()) out += " in " + p.directoryPath;
  for (auto& t : p.allowedContentTypes) out += " type " + t;
  return out;
}

}  // namespace sim
}  // namespace platform
