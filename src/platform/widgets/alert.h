// AppKit alert stand-in: a modal alert with a style, texts, buttons in order,
// an optional accessory view and suppression checkbox. Who answers it is the
// simulation's business (sim/widgets.h): a scripted answer or a responder.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/button.h"
#include "platform/widgets/modal_response.h"
#include "platform/widgets/view.h"

namespace platform {

enum class AlertStyle { warning = 0, informational = 1, critical = 2 };

// What runModal answers: the first button 1000, the second 1001, the third
// 1002, ...; kModalResponseAbort when the session ended with no button pressed.
inline constexpr int kAlertFirstButtonReturn = 1000;
inline constexpr int kAlertSecondButtonReturn = 1001;
inline constexpr int kAlertThirdButtonReturn = 1002;

class Alert {
 public:
  Alert();

  AlertStyle alertStyle = AlertStyle::warning;
  std::string messageText;
  std::string informativeText;
  std::shared_ptr<View> accessoryView;
  bool showsSuppressionButton = false;

  // Appends a button; the first one added is the default button.
  std::shared_ptr<Button> addButton(std::string title);
  // The buttons in order; an alert run without any gets a single "OK".
  const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
  // The checkbox shown when showsSuppressionButton is set; its state is the user's choice.
  const std::shared_ptr<Button>& suppressionButton() const { return suppression_; }

  // Shows the alert and waits for the answer in a modal loop nested in the
  // caller's work: while it is open, work queued on the main queue still runs
  // as it falls due. Answers 1000 + the index of the button pressed, or
  // kModalResponseAbort when the session ended with none pressed.
  int runModal();

 private:
  std::vector<std::shared_ptr<Button>> buttons_;
  std::shared_ptr<Button> suppression_;
};

}  // namespace platform
