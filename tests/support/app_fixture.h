// Test fixture of the application core: a fresh simulated Mac and fresh app globals.
#pragma once

#include "app/app_delegate.h"
#include "app/app_globals.h"
#include "app/application.h"
#include "support/fresh_machine.h"

namespace orvane_test {

class AppTest : public FreshMachine {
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
  // Runs a forced pass now (a full one when asked), marking the log first.
  void forcedPass(bool full = false) {
    markLog();
    orvane::app->configureWithToken(0, orvane::AppDelegate::ForcePass::yes, full ? orvane::AppDelegate::FullPass::yes : orvane::AppDelegate::FullPass::no);
  }
};

}  // namespace orvane_test
