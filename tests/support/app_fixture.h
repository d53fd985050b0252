// Test fixture of the application core: a fresh simulated Mac and fresh app globals.
#pragma once

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/application.h"
#include "platform/graphics/screens.h"
#include "platform/sim/input.h"
#include "support/fresh_machine.h"
#include "support/lookups.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"

#include <gtest/gtest.h>

namespace orvane_test {

class AppTest : public FreshMachine {
 public:
  // The app's display with that display ID (knownDisplay of support/lookups.h).
  static std::shared_ptr<orvane::Display> display(std::uint32_t id, const char* file = __builtin_FILE(),
                                                  int line = __builtin_LINE()) {
    return knownDisplay(id, file, line);
  }

 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    orvane::resetAppGlobals();
  }
  // The app's objects go while the simulated Mac they live on is still there
  // (a dummy's virtual display announces its removal on the main queue).
  void TearDown() override {
    orvane::resetAppGlobals();
    FreshMachine::TearDown();
  }
  // Launches the app and lets `seconds` pass (1.0: through its first pass).
  void launchApp(double seconds = 1.0) {
    orvane::launchApplication();
    advance(seconds);
    ASSERT_TRUE(orvane::app);
  }
  // Connects a new 16:9 dummy named `name` and lets the pass list it: the
  // dummy, with a virtual display (null, with a failure, when there is none).
  std::shared_ptr<orvane::Dummy> connectNamedDummy(const std::string& name) {
    auto tag = orvane::addDummy(16, 9, 2, 77, orvane::Dummy::InitialConnection::connect, name);
    advance(1.5);
    auto dummy = tag ? orvane::dummyWithTag(*tag) : nullptr;
    if (dummy && dummy->virtualDisplay) return dummy;
    ADD_FAILURE() << "the dummy " << name << " has no virtual display";
    return nullptr;
  }
  // Moves the pointer to the middle of the screen of display `displayID`, where
  // the keys that act on the display under the pointer find it.
  static void pointAt(std::uint32_t displayID) {
    for (const auto& screen : platform::screens())
      if (screen.displayID == displayID) {
        platform::sim::setMouseLocation({screen.frame.origin.x + screen.frame.size.width / 2,
                                         screen.frame.origin.y + screen.frame.size.height / 2});
        return;
      }
    ADD_FAILURE() << "display " << displayID << " has no screen";
  }
  // Runs a forced pass now (a full one when asked), marking the log first.
  void forcedPass(bool full = false) {
    markLog();
    orvane::app->configureWithToken(0, orvane::AppDelegate::ForcePass::yes, full ? orvane::AppDelegate::FullPass::yes : orvane::AppDelegate::FullPass::no);
  }
};

}  // namespace orvane_test
