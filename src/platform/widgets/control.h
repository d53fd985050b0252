// AppKit control stand-in: a view that is enabled or not and sends an action,
// named by its selector text, to a target when the user works it. Buttons,
// text fields and (later) sliders and pop-up buttons derive from it.
#pragma once

#include <functional>
#include <string>

#include "platform/widgets/view.h"

namespace platform {

class Control : public View {
 public:
  using View::View;
  std::string kind() const override { return "control"; }

  bool isEnabled = true;
  std::string action;                          // selector text, e.g. "togglePreference:"
  std::function<void(Control& sender)> target;  // receives the action; empty: the responder chain (later)

  // Sends the action as a click would; false when disabled or nobody takes it.
  bool sendAction();
};

}  // namespace platform
