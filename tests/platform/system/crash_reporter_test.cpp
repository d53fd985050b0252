/*
 * Starts and stops the crash reporter, then shows that an endpoint without a scheme is refused. It
 * checks the simulator's record of each call, and that neither the endpoint's host nor the client
 * key appears anywhere in the log.
 */
#include <gtest/gtest.h>

#include "platform/sim/services.h"
#include "platform/system/crash_reporter.h"
#include "system_services_fixture.h"

using namespace platform;
using orvane_test::SystemServices;

namespace {

TEST_F(SystemServices, CrashReporterKeepsItsEndpointOutOfTheLog) {
  CrashReporterOptions options;
  options.endpoint = "https://reports.example.invalid/api/7";
  options.clientKey = "k-1234";
  ASSERT_TRUE(startCrashReporter(options));
  EXPECT_TRUE(isCrashReporterRunning());
  stopCrashReporter();
  EXPECT_FALSE(isCrashReporterRunning());
  options.endpoint = "reports.example.invalid";
  EXPECT_FALSE(startCrashReporter(options));
  EXPECT_FALSE(isCrashReporterRunning());

  auto calls = sim::crashReporterCalls();
  // Three calls in order: the accepted start, the stop, and the refused start.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_TRUE(calls[0].start && calls[0].accepted);
  EXPECT_EQ(calls[0].options.endpoint, "https://reports.example.invalid/api/7");
  EXPECT_FALSE(calls[1].start);
  EXPECT_FALSE(calls[2].accepted);
  EXPECT_FALSE(loggedContains("reports.example.invalid"));
  EXPECT_FALSE(loggedContains("k-1234"));
}

}  // namespace
