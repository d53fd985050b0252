// AppKit control stand-in (NSControl): a view that is enabled or not and
// sends an action, named by its selector text, to a weak target (or along the
// responder chain when it has none) when the person works it. It holds a
// string value, font, control size and alignment. Buttons, text fields,
// sliders and pop-up buttons derive from it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/widgets/font.h"
#include "platform/widgets/selector.h"
#include "platform/widgets/view.h"

namespace platform {

enum class ControlSize { regular, small, mini, large };
enum class TextAlignment { left, right, center, justified, natural };

class Control : public View {
 public:
  using View::View;
  std::string kind() const override { return "control"; }

  bool isEnabled = true;
  // The selector sent (none: no action; "" the empty selector, which nobody answers).
  Action action;
  std::weak_ptr<Responder> target;
  // A test convenience: when set, the control's actions go to this closure
  // instead of the target or the chain.
  std::function<void(Control& sender)> onAction;

  Font font;
  ControlSize controlSize = ControlSize::regular;
  TextAlignment alignment = TextAlignment::natural;
  std::string stringValue;
  bool isContinuous = false;
  bool isHighlighted = false;

  void setTarget(const std::shared_ptr<Responder>& t) { target = t; }
  // Sends the action as the person working the control would; false when
  // disabled, without an action, or nobody takes it.
  bool sendAction();
};

}  // namespace platform
