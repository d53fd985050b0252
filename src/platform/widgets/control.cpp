#include "platform/widgets/control.h"

namespace platform {

bool Control::sendAction() {
  if (!isEnabled || !target) return false;
  auto copy = target;
  copy(*this);
  return true;
}

}  // namespace platform
