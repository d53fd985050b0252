// Shared by the tests of the kit's views: a fresh machine.
#pragma once

#include "support/fresh_machine.h"

namespace orvane_test {

class Views : public FreshMachine {};

}  // namespace orvane_test
