// CoreGraphics virtual-display stand-in: a display the window server shows
// without any hardware behind it (no framebuffer service, no I2C bus), built
// from a descriptor and put online by applying settings with its modes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

struct VirtualDisplayDescriptor {
  std::string name;
  std::uint32_t maxPixelsWide = 0;  // no mode may need more pixels than these
  std::uint32_t maxPixelsHigh = 0;
  Size sizeInMillimeters;
  std::uint32_t serialNum = 0;
  std::uint32_t productID = 0;
  std::uint32_t vendorID = 0;
  // Called on the main queue when the system ends the display (not when the
  // owner releases it).
  std::function<void()> terminationHandler;
};

// One mode, in points; a HiDPI display also offers it at twice the pixels.
struct VirtualDisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double refreshRate = 60.0;
};

struct VirtualDisplaySettings {
  bool hiDPI = false;
  std::vector<VirtualDisplayMode> modes;  // the first becomes the current mode
};

class VirtualDisplay {
 public:
  // A new virtual display with its own display ID, not yet online; null when
  // the descriptor is unusable (no pixels) or the window server refuses.
  static std::shared_ptr<VirtualDisplay> create(const VirtualDisplayDescriptor& descriptor);
  // Releasing the last reference takes the display offline at once.
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  DisplayID displayID() const { return id_; }
  const VirtualDisplayDescriptor& descriptor() const { return descriptor_; }
  // Gives the display its modes (each at 1x, and at 2x too when HiDPI and the
  // pixels fit the maximum) and puts it online before returning; false, with
  // nothing changed, for no modes, a mode beyond the maximum pixels or a
  // refusal of the window server.
  bool applySettings(const VirtualDisplaySettings& settings);

  VirtualDisplay(DisplayID id, VirtualDisplayDescriptor descriptor, std::uint64_t generation)
      : id_(id), descriptor_(std::move(descriptor)), generation_(generation) {}

 private:
  DisplayID id_;
  VirtualDisplayDescriptor descriptor_;
  std::uint64_t generation_;  // the simulated Mac it was made on
};

}  // namespace platform
