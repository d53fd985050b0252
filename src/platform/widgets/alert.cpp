#include "platform/widgets/alert.h"

#include <algorithm>

#include "platform/core/detail/executor.h"
#include "platform/core/detail/fatal.h"
#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"
#include "platform/core/unicode_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/detail/modal_script.h"
#include "platform/widgets/text_field.h"

namespace platform {
namespace {

using AlertScript = widgets_detail::ModalScript<sim::AlertAnswer, sim::AlertRecord>;

AlertScript& script() {
  static AlertScript s("widgets.alerts");
  return s;
}

// The alerts being answered, innermost last.
std::vector<const Alert*>& alertsOnScreen() {
  static std::vector<const Alert*> open;
  return open;
}

// Keeps an alert listed as on screen while its answer is awaited.
class OnScreen {
 public:
  explicit OnScreen(const Alert* alert) { alertsOnScreen().push_back(alert); }
  ~OnScreen() { alertsOnScreen().pop_back(); }
  OnScreen(const OnScreen&) = delete;
  OnScreen& operator=(const OnScreen&) = delete;
};

const char* styleName(AlertStyle s) {
  switch (s) {
    case AlertStyle::warning: return "warning";
    case AlertStyle::informational: return "informational";
    case AlertStyle::critical: return "critical";
  }
  return "?";
}

// The controls of an accessory view, depth first, with their frames in the
// accessory view's coordinates.
void collectAccessory(const std::shared_ptr<View>& view, Point origin, bool top,
                      std::vector<std::pair<std::shared_ptr<Control>, Rect>>& out) {
  if (!view) return;
  Rect frame = view->frame();
  if (top) frame.origin = {0, 0};
  frame.origin.x += origin.x;
  frame.origin.y += origin.y;
  if (auto c = std::dynamic_pointer_cast<Control>(view)) out.emplace_back(c, frame);
  for (auto& sub : view->subviews()) collectAccessory(sub, frame.origin, false, out);
}

std::string accessoryKind(const Control& c) {
  if (dynamic_cast<const TextField*>(&c)) return "textField";
  return c.kind();
}

// Turns a button named by title into its index; false when the alert has no such button.
bool resolveButton(sim::AlertAnswer& answer, const sim::AlertRecord& record) {
  if (answer.buttonTitle) {
    auto it = std::find(record.buttons.begin(), record.buttons.end(), *answer.buttonTitle);
    if (it == record.buttons.end()) return false;
    answer.button = static_cast<int>(it - record.buttons.begin());
  }
  return answer.button >= 0 && answer.button < static_cast<int>(record.buttons.size());
}

}  // namespace

Alert::Alert() : suppression_(Button::checkbox("Do not show this message again")) {}

std::shared_ptr<Button> Alert::addButton(std::string title) {
  auto b = std::make_shared<Button>();
  b->title = std::move(title);
  b->tag = kAlertFirstButtonReturn + static_cast<std::int64_t>(buttons_.size());
  buttons_.push_back(b);
  return b;
}

namespace {

using Accessory = std::vector<std::pair<std::shared_ptr<Control>, Rect>>;

// What the simulation records of an alert on screen: its texts, buttons,
// accessory controls (in the accessory view's coordinates, with their key-view
// order) and suppression checkbox.
sim::AlertRecord alertRecord(const Alert& alert, const Accessory& controls) {
  sim::AlertRecord record;
  record.style = alert.alertStyle;
  record.messageText = alert.messageText;
  record.informativeText = alert.informativeText;
  for (auto& b : alert.buttons()) record.buttons.push_back(b->title);
  for (auto& [c, frame] : controls) {
    sim::AlertAccessoryItem item;
    item.kind = accessoryKind(*c);
    item.identifier = c->identifier;
    item.frame = frame;
    item.alignment = c->alignment;
    if (auto t = std::dynamic_pointer_cast<TextField>(c)) {
      item.text = t->stringValue;
      item.editable = t->isEditable;
      item.bordered = t->isBordered;
      item.drawsBackground = t->drawsBackground;
    } else if (auto b = std::dynamic_pointer_cast<Button>(c)) {
      item.text = b->title;
      item.on = b->state == ControlState::on;
    } else {
      item.text = c->stringValue;
    }
    record.accessory.push_back(std::move(item));
  }
  for (std::size_t i = 0; i < controls.size(); ++i) {
    auto next = controls[i].first->nextKeyView.lock();
    for (std::size_t j = 0; next && j < controls.size(); ++j)
      if (controls[j].first == next) record.accessory[i].nextKeyView = j;
  }
  record.showsSuppressionButton = alert.showsSuppressionButton;
  record.suppressionTitle = alert.showsSuppressionButton ? alert.suppressionButton()->title : "";
  return record;
}

// The answer for the alert: the next scripted one, or the responder's when
// none is queued (or the queued one names a button the alert lacks). No
// answer at all, or a responder pressing a missing button, is a fault of the
// test or script and stops the run.
sim::AlertAnswer alertAnswer(const Alert& alert, sim::AlertRecord& record) {
  auto [answer, responder] = script().next();
  record.scripted = answer.has_value();
  if (answer && !resolveButton(*answer, record)) {
    logInfo("Scripted alert answer names a button the alert \"" + alert.messageText + "\" does not have");
    answer.reset();
    record.scripted = false;
  }
  if (!answer) {
    if (!responder) core_detail::fatal("an alert was shown with no scripted answer:\n" + sim::describeAlert(record));
    answer = responder(record);
    if (!resolveButton(*answer, record))
      core_detail::fatal("the alert responder pressed a button the alert does not have:\n" +
                         sim::describeAlert(record));
  }
  return *answer;
}

// Text the person typed into an accessory field, as typing gives it: text
// that cannot be typed leaves the field as it was, which the log says.
void typeIntoAccessory(Control& field, const std::string& text, const sim::AlertRecord& record) {
  if (auto why = sim::whyNotTypeable(text)) {
    logInfo("Alert \"" + record.messageText + "\": " + *why + "; the field keeps \"" + field.stringValue + "\"");
    return;
  }
  field.stringValue = validUtf8(text);
}

// What the person did in the accessory controls before pressing a button:
// the checkbox, the first editable text, edits by identifier or position.
void applyAccessoryAnswer(const sim::AlertAnswer& answer, const Accessory& controls, const sim::AlertRecord& record) {
  if (answer.accessoryCheckbox) {
    for (auto& [c, frame] : controls)
      if (auto b = std::dynamic_pointer_cast<Button>(c); b && b->buttonType == ButtonType::checkbox) {
        b->state = *answer.accessoryCheckbox ? ControlState::on : ControlState::off;
        break;
      }
  }
  if (answer.accessoryText) {
    for (auto& [c, frame] : controls)
      if (auto t = std::dynamic_pointer_cast<TextField>(c); t && t->isEditable) {
        typeIntoAccessory(*t, *answer.accessoryText, record);
        break;
      }
  }
  for (auto& edit : answer.edits) {
    std::shared_ptr<Control> target;
    if (edit.identifier) {
      for (auto& [c, frame] : controls)
        if (c->identifier == *edit.identifier) {
          target = c;
          break;
        }
    } else if (edit.index && *edit.index < controls.size()) {
      target = controls[*edit.index].first;
    }
    if (!target)
      core_detail::fatal("an alert answer edits an accessory control the alert does not have:\n" +
                         sim::describeAlert(record));
    if (edit.text) {
      if (auto t = std::dynamic_pointer_cast<TextField>(target); t && !t->isEditable)
        core_detail::fatal("an alert answer types into a text that is not editable:\n" + sim::describeAlert(record));
      typeIntoAccessory(*target, *edit.text, record);
    }
    if (edit.on)
      if (auto b = std::dynamic_pointer_cast<Button>(target))
        b->state = *edit.on ? ControlState::on : ControlState::off;
  }
}

}  // namespace

int Alert::runModal() {
  if (buttons_.empty()) addButton("OK");
  if (!isMainThread()) logInfo("Alert \"" + messageText + "\" was run off the main thread");

  Accessory controls;
  collectAccessory(accessoryView, {}, true, controls);
  sim::AlertRecord record = alertRecord(*this, controls);

  // The modal loop is a run loop nested in the caller's main-queue work: while
  // the person takes their time, main-queue work that falls due still runs.
  core_detail::NestedMainLoopScope modalLoop;
  OnScreen onScreen(this);

  const sim::AlertAnswer answer = alertAnswer(*this, record);
  applyAccessoryAnswer(answer, controls, record);
  if (answer.suppression && showsSuppressionButton)
    suppression_->state = *answer.suppression ? ControlState::on : ControlState::off;

  record.response = answer.modalResponse.value_or(kAlertFirstButtonReturn + answer.button);
  record.suppressionOn = suppression_->state == ControlState::on;
  script().record(record);
  return record.response;
}

namespace sim {

void queueAlertAnswer(AlertAnswer answer) { script().queue(std::move(answer)); }

std::size_t pendingAlertAnswers() { return script().queued(); }

void setAlertResponder(AlertResponder responder) { script().setResponder(std::move(responder)); }

std::vector<AlertRecord> alertsShown() { return script().shown(); }

const Alert* alertOnScreen() { return alertsOnScreen().empty() ? nullptr : alertsOnScreen().back(); }

std::string describeAlert(const AlertRecord& a) {
  std::string out = std::string("alert (") + styleName(a.style) + "): " + a.messageText + "\n";
  if (!a.informativeText.empty()) out += "  informative: " + a.informativeText + "\n";
  for (std::size_t i = 0; i < a.buttons.size(); ++i)
    out += "  button " + std::to_string(i + 1) + ": " + a.buttons[i] + "\n";
  for (std::size_t i = 0; i < a.accessory.size(); ++i) {
    auto& item = a.accessory[i];
    out += "  accessory " + std::to_string(i) + " " + item.kind + (item.identifier ? " id=" + *item.identifier : "") +
           ": " + item.text + (item.kind == "checkbox" || item.kind == "radio" ? (item.on ? " [on]" : " [off]") : "") +
           (item.editable ? " (editable)" : "") +
           (item.nextKeyView ? " next=" + std::to_string(*item.nextKeyView) : "") + "\n";
  }
  if (a.showsSuppressionButton) out += "  suppression checkbox: " + a.suppressionTitle + "\n";
  return out;
}

}  // namespace sim
}  // namespace platform
