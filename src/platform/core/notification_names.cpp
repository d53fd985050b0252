#include "platform/core/notification_names.h"

namespace platform {

// The address of a static byte gives the application object a fixed identity.
const void* applicationObject() {
  static const char application = 0;
  return &application;
}

}  // namespace platform
