// Test fixture of the interface kit: a fresh simulated Mac booted from a
// fixture machine, fresh app globals and the app's image catalogue.
#pragma once

#include <memory>
#include <string_view>

#include "app/app_globals.h"
#include "base/device.h"
#include "support/test_devices.h"
#include "platform/sim/system.h"
#include "resources/image_assets.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"

namespace orvane_test {

class UiTest : public FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    bootMachineFile("three_displays.json");
    orvane::resetAppGlobals();
    orvane::loadImageAssets();
  }
  void setSystem(int major, int minor = 0) { platform::sim::setOperatingSystemVersion(major, minor, 0); }
  // A device in the global list; its tag number is given out by the list.
  std::shared_ptr<TestDisplay> addDisplay(std::string_view identifier) {
    auto d = std::make_shared<TestDisplay>(identifier);
    EXPECT_TRUE(orvane::addDevice(d));
    return d;
  }
};

}  // namespace orvane_test
