// Orvane: runs the app on the simulated Mac until it is interrupted.
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

#include "app/application.h"
#include "platform/core/dispatch.h"
#include "platform/sim/executor.h"
#include "platform/sim/log.h"

int main() {
  // SIGINT and SIGTERM end the app through its termination pass: block them in
  // every thread and wait for them on one thread of our own.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals] {
    int received = 0;
    sigwait(&signals, &received);
    platform::mainQueue().async([] { orvane::terminateApplication(); });
  }).detach();

  platform::sim::useRealClock();
  platform::sim::setLogToStderr(true);
  orvane::launchApplication();
  platform::runMainLoop();
  std::fprintf(stderr, "Orvane has ended.\n");
  return 0;
}
