/*
 * Tracks whether the crash-report client is running and records every start and stop call in
 * order, with its outcome, under one mutex in a singleton that a reset hook clears.
 * sim::crashReporterCalls returns a copy of that record.
 */
#include "platform/system/crash_reporter.h"

#include <mutex>
#include <vector>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/services.h"

namespace platform {
namespace {

struct CrashState {
  std::mutex mutex;
  bool running = false;
  std::vector<sim::CrashReporterCall> calls;
  CrashState() {
    core_detail::registerResetHook("system.crashReporter", [this] {
      std::lock_guard lock(mutex);
      running = false;
      calls.clear();
    });
  }
};

CrashState& crash() {
  static CrashState s;
  return s;
}

bool validEndpoint(const std::string& e) {
  for (const char* scheme : {"https://", "http://"}) {
    const std::string s = scheme;
    if (e.size() > s.size() && e.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

}  // namespace

bool startCrashReporter(const CrashReporterOptions& options) {
  // A NaN rate fails both comparisons and is rejected.
  const bool ok = validEndpoint(options.endpoint) && options.tracesSampleRate >= 0.0 && options.tracesSampleRate <= 1.0;
  std::lock_guard lock(crash().mutex);
  crash().calls.push_back({true, options, ok});
  // A rejected start is still recorded and leaves the running flag unchanged, so a client that was
  // already running stays running.
  if (ok) crash().running = true;
  return ok;
}

void stopCrashReporter() {
  std::lock_guard lock(crash().mutex);
  // A stop is recorded with default options and a true outcome, even when the client was not
  // running.
  crash().calls.push_back({false, {}, true});
  crash().running = false;
}

bool isCrashReporterRunning() {
  std::lock_guard lock(crash().mutex);
  return crash().running;
}

namespace sim {

std::vector<CrashReporterCall> crashReporterCalls() {
  std::lock_guard lock(crash().mutex);
  return crash().calls;
}

}  // namespace sim
}  // namespace platform
