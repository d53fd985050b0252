// A virtual display the app creates (stand-in: identity, its window-server
// virtual display, connecting and disconnecting (recorded), the stored
// association and the temporary disconnection the observers use; presets and
// the association flow come with the virtual displays).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/device.h"
#include "platform/graphics/virtual_display.h"

namespace orvane {

class Dummy : public Device {
 public:
  static constexpr std::string_view kClassName = "Dummy";

  // Identified by its serial number.
  explicit Dummy(std::uint32_t serialNumber, std::uint32_t aspectWidth = 16, std::uint32_t aspectHeight = 9);

  std::uint32_t aspectWidth;
  std::uint32_t aspectHeight;
  // The window server's virtual display while connected; releasing it removes the display.
  std::shared_ptr<platform::VirtualDisplay> virtualDisplay;
  bool isTemporarilyDisconnected = false;

  // The per-dummy "customName" when not empty, else "Dummy W:H".
  std::string name() const;
  std::string displayedName() const override { return name(); }
  // Creates the virtual display again (only when temporarily disconnected, if
  // asked) and stores "isConnected"; whether it succeeded.
  bool connect(bool onlyIfTemporarilyDisconnected);
  // Drops the virtual display and stores "isConnected" false.
  void disconnect();
  // prefsId to name of the displays the dummy is associated with: the stored
  // map when it allows several, else the single stored pair; empty when none.
  std::map<std::string, std::string> associatedDisplays() const;
  bool hasAssociatedDisplays() const { return !associatedDisplays().empty(); }
};

// The Dummy objects of the device list, in list order.
std::vector<std::shared_ptr<Dummy>> allDummies();

}  // namespace orvane
