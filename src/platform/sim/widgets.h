// Simulation side of the widgets: the windows on screen, the status items, and
// the person who answers modal alerts.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/alert.h"
#include "platform/widgets/status_item.h"
#include "platform/widgets/window.h"

namespace platform::sim {

// Windows: every window still alive (open or closed and still held), in creation order.
std::vector<std::shared_ptr<Window>> windows();
// Windows not closed yet, in creation order.
std::vector<std::shared_ptr<Window>> openWindows();
std::vector<std::shared_ptr<Window>> windowsTitled(const std::string& title);

// Status items now in the status bar, and how many were ever created.
std::vector<std::shared_ptr<StatusItem>> statusItems();
int statusItemsCreated();

// One control of an alert's accessory view as the person sees it.
struct AlertAccessoryItem {
  std::string kind;  // "textField" or "checkbox"
  std::string text;  // the field's text or the checkbox title
  bool on = false;   // a checkbox's state
};

// An alert as it was shown, and how it was answered.
struct AlertRecord {
  AlertStyle style = AlertStyle::warning;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;
  std::vector<AlertAccessoryItem> accessory;
  bool showsSuppressionButton = false;
  std::string suppressionTitle;
  // Filled in when answered.
  int response = 0;
  bool suppressionOn = false;
  bool scripted = false;  // answered from the queue rather than by the responder
};

// The person's answer to one alert.
struct AlertAnswer {
  int button = 0;                          // index: 0 is the first button
  std::optional<bool> accessoryCheckbox;   // state of the accessory view's first checkbox
  std::optional<std::string> accessoryText;  // text of the accessory view's first editable field
  std::optional<bool> suppression;         // state of the suppression checkbox
};

// Queues the answer for the next alert (first in, first out).
void queueAlertAnswer(AlertAnswer answer);
std::size_t pendingAlertAnswers();

// Answers an alert that arrives with no scripted answer (or an answer naming a
// button it does not have). The console sets one that prints the alert and
// waits for the person; the test fixture one that fails the test. Without one,
// such an alert is a fatal fault of the simulation: nothing is answered silently.
using AlertResponder = std::function<AlertAnswer(const AlertRecord&)>;
void setAlertResponder(AlertResponder responder);

// The person opens the running application again: the reopen event goes to
// the application's handler (at once on the main thread, else through the main
// queue). False when the application registered no handler.
bool reopenApplication();
// Reopen events handed to the application so far.
int reopenEventsDelivered();

// Every alert shown on this machine, oldest first.
std::vector<AlertRecord> alertsShown();
// The alert as several readable lines (style, texts, buttons, accessory).
std::string describeAlert(const AlertRecord& alert);

}  // namespace platform::sim
