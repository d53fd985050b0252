// Orvane: boots the simulated Mac and runs the app on it.
#include <cstdio>

#include "platform/core/dispatch.h"
#include "platform/core/log_sink.h"
#include "platform/defaults/user_defaults.h"

int main(int argc, char** argv) {
  // The platform core: the executor, the settings store and the log sink.
  platform::mainQueue().async([] { platform::stopMainLoop(); });
  platform::runMainLoop();
  (void)platform::UserDefaults::standard().keys();
  std::printf("Orvane: the simulated Mac's platform core is up; nothing else to run yet.\n");
  return 0;
}
