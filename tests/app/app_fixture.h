// Test fixture of the application core: a fresh simulated Mac and fresh app globals.
#pragma once

#include "app/app_globals.h"
#include "support/fresh_machine.h"

namespace orvane_test {

class AppTest : public FreshMachine {
 protected:
  void SetUp() override {
    FreshMachine::SetUp();
    orvane::resetAppGlobals();
  }
};

}  // namespace orvane_test
