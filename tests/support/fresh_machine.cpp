#include "support/fresh_machine.h"
#include "support/results.h"

#include "platform/sim/machine.h"

#include "platform/sim/services.h"
#include "platform/sim/widgets.h"

namespace orvane_test {

void FreshMachine::startMachine(bool virtualClock) {
  platform::sim::FreshMachineOptions options;
  options.home = home_.path() / "home";
  options.virtualClock = virtualClock;
  platform::sim::freshMachine(options);
  // Alerts and credential prompts that a test did not script fail the test
  // with what the person would have seen, and are answered with the first
  // button (or a cancel) so the test can go on.
  platform::sim::setAlertResponder([](const platform::sim::AlertRecord& alert) {
    ADD_FAILURE() << "unscripted " << platform::sim::describeAlert(alert);
    return platform::sim::AlertAnswer{};
  });
  platform::sim::setCredentialResponder([](const std::string& source) {
    ADD_FAILURE() << "unscripted administrator credentials prompt for: " << source;
    return false;
  });
  logMark_ = platform::sim::logMark();
}

void FreshMachine::TearDown() {
  // Leave the next test a quiet executor: stop any real threads now.
  platform::sim::useVirtualClock();
}

void FreshMachine::bootMachineFile(const std::string& fixture) {
  const std::string path =
      fixture.find('/') == std::string::npos ? std::string(ORVANE_TEST_DATA_DIR) + "/machines/" + fixture : fixture;
  auto m = platform::sim::loadMachineDescription(path);
  ASSERT_TRUE(orvane_test::succeeded(m));
  ASSERT_TRUE(orvane_test::succeeded(platform::sim::bootMachine(*m)));
}

}  // namespace orvane_test
