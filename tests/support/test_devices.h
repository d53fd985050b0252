// Minimal devices for tests of the device base class: the two kinds of device
// with their fixed class names, identified by the text they are given.
#pragma once

#include <memory>
#include <string_view>

#include "base/device.h"

namespace orvane_test {

class TestDisplay : public orvane::Device {
 public:
  explicit TestDisplay(std::string_view identifier) : Device("Display", identifier) {}
};

class TestDummy : public orvane::Device {
 public:
  explicit TestDummy(std::string_view identifier) : Device("Dummy", identifier) {}
};

}  // namespace orvane_test
