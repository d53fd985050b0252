#include "platform/widgets/control.h"

#include "platform/widgets/application.h"

namespace platform {

bool Control::sendAction() {
  if (!isEnabled) return false;
  if (onAction) {
    auto copy = onAction;
    copy(*this);
    return true;
  }
  if (!action) return false;
  auto keep = weak_from_this().lock();  // the action may remove the control from its view
  return Application::shared()->sendAction(action, target.lock(), this);
}

}  // namespace platform
