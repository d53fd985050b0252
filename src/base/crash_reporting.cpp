#include "base/crash_reporting.h"

#include <string>

#include "base/log.h"
#include "base/prefs.h"
#include "platform/system/crash_reporter.h"

namespace orvane {
namespace {

// Shipped crash-report settings; a deployment can change them in the settings store.
constexpr const char* kCrashReportEndpointKey = "crashReportEndpoint";
constexpr const char* kCrashReportClientKeyKey = "crashReportClientKey";
constexpr const char* kDefaultCrashReportEndpoint = "https://crash-reports.orvane.app/api/envelope/";

std::string crashReportEndpoint() {
  return prefs().stringForKey(prefsKey(std::nullopt, kCrashReportEndpointKey)).value_or(kDefaultCrashReportEndpoint);
}

std::string crashReportClientKey() {
  return prefs().stringForKey(prefsKey(std::nullopt, kCrashReportClientKeyKey)).value_or("");
}

}  // namespace

void startCrashReporting() {
  if (appPrefsBool(PrefKey::disableCrashLogs)) return;
  platform::CrashReporterOptions options;
  // The endpoint and client key are deployment settings: they come from the
  // settings store (with the shipped defaults) and are never logged.
  options.endpoint = crashReportEndpoint();
  options.clientKey = crashReportClientKey();
  options.debug = false;
  options.enableAppHangTracking = false;
  options.tracesSampleRate = 0.0;
  if (platform::startCrashReporter(options))
    log("Crash reporting started");
  else
    log("Crash reporting could not be started");
}

}  // namespace orvane
