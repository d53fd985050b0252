// The records of the I2C road of Macs with Apple silicon, where a display is
// reached through an I2C service object of its own. This build carries no such
// transport: a display has a field for one record and nothing fills it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/value.h"

namespace orvane {

class Arm64I2C {
 public:
  // What the I/O registry says about the display behind a service.
  struct IOregService {
    std::string edidUUID;
    std::string manufacturerID;
    std::string productName;
    std::int64_t serialNumber = 0;
    std::string alphabeticalSerialNumber;  // empty when the display has none
    std::string location;
    std::string transportUpstream;
    std::string transportDownstream;
    std::shared_ptr<void> service;  // the display's registry entry; copies share it
    long serviceLocation = 0;        // shown as the service port
    std::optional<platform::Dictionary> displayAttributes;
    bool isDP2HDMIMCDP = false;
  };

  // The I2C service of one display.
  struct Arm64Service {
    std::uint32_t displayID = 0;
    std::shared_ptr<void> service;  // the display's I2C service object; copies share it
    long serviceLocation = 0;
    bool isDiscouraged = false;
    bool isDummy = false;
    IOregService serviceDetails;
  };
};

}  // namespace orvane
