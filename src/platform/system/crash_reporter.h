// Crash-report client stand-in: started with its options and stopped. The
// endpoint and the client key are deployment settings that the caller reads
// from its settings and passes in; the client never logs them.
#pragma once

#include <string>

namespace platform {

struct CrashReporterOptions {
  std::string endpoint;   // where reports go (http or https URL)
  std::string clientKey;  // may be empty when the endpoint carries it
  bool debug = false;
  bool enableAppHangTracking = false;
  double tracesSampleRate = 0.0;  // 0...1
};

// Starts (or restarts) the client; false, and nothing started, for an endpoint
// that is not an http or https URL or a sample rate outside 0...1.
bool startCrashReporter(const CrashReporterOptions& options);
// Stops the client; harmless when it is not running.
void stopCrashReporter();
bool isCrashReporterRunning();

}  // namespace platform
