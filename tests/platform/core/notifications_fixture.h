// Shared by the tests of the notification centres and of the log sink: a
// fresh machine.
#pragma once

#include "support/fresh_machine.h"

namespace orvane_test {

class Notifications : public FreshMachine {};

}  // namespace orvane_test
