// Shared by the tests of the system's services: a fresh machine.
#pragma once

#include "support/fresh_machine.h"

namespace orvane_test {

class SystemServices : public FreshMachine {};

}  // namespace orvane_test
