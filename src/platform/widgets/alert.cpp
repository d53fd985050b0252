#include "platform/widgets/alert.h"

#include <deque>
#include <mutex>

#include "platform/core/dispatch.h"
#include "platform/core/detail/executor.h"
#include "platform/core/detail/fatal.h"
#include "platform/core/log_sink.h"
#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/text_field.h"

namespace platform {
namespace {

struct AlertScript {
  std::mutex mutex;
  std::deque<sim::AlertAnswer> answers;
  sim::AlertResponder responder;
  std::vector<sim::AlertRecord> shown;
  AlertScript() {
    detail::registerResetHook("widgets.alerts", [this] {
      std::lock_guard lock(mutex);
      answers.clear();
      responder = nullptr;
      shown.clear();
    });
  }
};

AlertScript& script() {
  static AlertScript s;
  return s;
}

const char* styleName(AlertStyle s) {
  switch (s) {
    case AlertStyle::warning: return "warning";
    case AlertStyle::informational: return "informational";
    case AlertStyle::critical: return "critical";
  }
  return "?";
}

// The text fields and checkboxes of an accessory view, depth first.
void collectAccessory(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
  if (!view) return;
  if (std::dynamic_pointer_cast<TextField>(view)) out.push_back(view);
  if (auto b = std::dynamic_pointer_cast<Button>(view); b && b->buttonType == ButtonType::checkbox) out.push_back(view);
  for (auto& sub : view->subviews()) collectAccessory(sub, out);
}

// Marks the main queue busy while the alert is open, so that the scheduler does
// not run main-queue work from inside the modal loop (a responder that lets
// virtual time pass still sees other queues run).
class ModalSession {
 public:
  ModalSession() {
    const QueueState* main = mainQueue().state().get();
    if (isMainThread() && !detail::queueIsRunningOnThisThread(main)) scope_.emplace(main);
  }

 private:
  std::optional<detail::CurrentQueueScope> scope_;
};

}  // namespace

Alert::Alert() : suppression_(Button::checkbox("Do not show this message again")) {}

std::shared_ptr<Button> Alert::addButton(std::string title) {
  auto b = std::make_shared<Button>();
  b->title = std::move(title);
  b->tag = kAlertFirstButtonReturn + static_cast<int>(buttons_.size());
  buttons_.push_back(b);
  return b;
}

int Alert::runModal() {
  if (buttons_.empty()) addButton("OK");
  if (!isMainThread()) logInfo("Alert \"" + messageText + "\" was run off the main thread");

  std::vector<std::shared_ptr<View>> controls;
  collectAccessory(accessoryView, controls);

  sim::AlertRecord record;
  record.style = alertStyle;
  record.messageText = messageText;
  record.informativeText = informativeText;
  for (auto& b : buttons_) record.buttons.push_back(b->title);
  for (auto& c : controls) {
    if (auto t = std::dynamic_pointer_cast<TextField>(c))
      record.accessory.push_back({"textField", t->stringValue, false});
    else if (auto b = std::dynamic_pointer_cast<Button>(c))
      record.accessory.push_back({"checkbox", b->title, b->state == ControlState::on});
  }
  record.showsSuppressionButton = showsSuppressionButton;
  record.suppressionTitle = showsSuppressionButton ? suppression_->title : "";

  ModalSession session;

  std::optional<sim::AlertAnswer> answer;
  sim::AlertResponder responder;
  {
    auto& s = script();
    std::lock_guard lock(s.mutex);
    if (!s.answers.empty()) {
      answer = s.answers.front();
      s.answers.pop_front();
    }
    responder = s.responder;
  }
  record.scripted = answer.has_value();
  if (answer && (answer->button < 0 || answer->button >= static_cast<int>(buttons_.size()))) {
    logInfo("Scripted alert answer names button " + std::to_string(answer->button) + " of an alert with " +
            std::to_string(buttons_.size()) + " buttons");
    answer.reset();
    record.scripted = false;
  }
  if (!answer) {
    if (!responder) fatal("an alert was shown with no scripted answer:\n" + sim::describeAlert(record));
    answer = responder(record);
    if (answer->button < 0 || answer->button >= static_cast<int>(buttons_.size()))
      fatal("the alert responder pressed button " + std::to_string(answer->button) + " of an alert with " +
            std::to_string(buttons_.size()) + " buttons:\n" + sim::describeAlert(record));
  }

  if (answer->accessoryCheckbox) {
    for (auto& c : controls)
      if (auto b = std::dynamic_pointer_cast<Button>(c)) {
        b->state = *answer->accessoryCheckbox ? ControlState::on : ControlState::off;
        break;
      }
  }
  if (answer->accessoryText) {
    for (auto& c : controls)
      if (auto t = std::dynamic_pointer_cast<TextField>(c); t && t->isEditable) {
        t->stringValue = *answer->accessoryText;
        break;
      }
  }
  if (answer->suppression && showsSuppressionButton)
    suppression_->state = *answer->suppression ? ControlState::on : ControlState::off;

  record.response = kAlertFirstButtonReturn + answer->button;
  record.suppressionOn = suppression_->state == ControlState::on;
  {
    auto& s = script();
    std::lock_guard lock(s.mutex);
    s.shown.push_back(record);
  }
  return record.response;
}

namespace sim {

void queueAlertAnswer(AlertAnswer answer) {
  std::lock_guard lock(script().mutex);
  script().answers.push_back(std::move(answer));
}

std::size_t pendingAlertAnswers() {
  std::lock_guard lock(script().mutex);
  return script().answers.size();
}

void setAlertResponder(AlertResponder responder) {
  std::lock_guard lock(script().mutex);
  script().responder = std::move(responder);
}

std::vector<AlertRecord> alertsShown() {
  std::lock_guard lock(script().mutex);
  return script().shown;
}

std::string describeAlert(const AlertRecord& a) {
  std::string out = std::string("alert (") + styleName(a.style) + "): " + a.messageText + "\n";
  if (!a.informativeText.empty()) out += "  informative: " + a.informativeText + "\n";
  for (std::size_t i = 0; i < a.buttons.size(); ++i)
    out += "  button " + std::to_string(i + 1) + ": " + a.buttons[i] + "\n";
  for (auto& item : a.accessory)
    out += "  " + item.kind + ": " + item.text + (item.kind == "checkbox" ? (item.on ? " [on]" : " [off]") : "") + "\n";
  if (a.showsSuppressionButton) out += "  suppression checkbox: " + a.suppressionTitle + "\n";
  return out;
}

}  // namespace sim
}  // namespace platform
