// CoreGraphics virtual-display stand-in (the private descriptor, display,
// mode and settings classes): a display the window server shows without any
// hardware behind it (no framebuffer service, no I2C bus), built from a
// descriptor and put online by applying settings with its modes.
//
// IDs: each new display gets a fresh ID, counting up from
// kFirstVirtualDisplayID and skipping IDs in use (the simulation can make the
// window server give back the ID last used for the same vendor, product and
// serial numbers instead). Its UUID is derived from those three numbers.
//
// Modes: the display's modes are numbered from 1 in the order of the
// settings: each given mode at 1x, followed, with HiDPI, by the same size in
// points at twice the pixels when those fit the maximum pixels. After settings
// apply, the current mode is number 1: the first given mode at 1x.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/dispatch.h"
#include "platform/graphics/display_types.h"
#include "platform/graphics/geometry.h"

namespace platform {

inline constexpr DisplayID kFirstVirtualDisplayID = 0x4000;

class VirtualDisplay;

// Called when the system ends a display (never when its owner releases it),
// with a description of what ended it and the display.
using VirtualDisplayTerminationHandler =
    std::function<void(const std::string& reason, const std::shared_ptr<VirtualDisplay>& display)>;

struct VirtualDisplayDescriptor {
  // A new descriptor with nothing set; none when the system cannot make one.
  static std::optional<VirtualDisplayDescriptor> create();

  // Where the termination handler runs; the main queue when not set.
  std::optional<Queue> queue;
  std::string name;
  std::uint32_t maxPixelsWide = 0;  // no mode may need more pixels than these
  std::uint32_t maxPixelsHigh = 0;
  Size sizeInMillimeters;
  std::uint32_t serialNum = 0;
  std::uint32_t productID = 0;
  std::uint32_t vendorID = 0;
  VirtualDisplayTerminationHandler terminationHandler;
};

// One mode, in points; a HiDPI display also offers it at twice the pixels.
struct VirtualDisplayMode {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double refreshRate = 60.0;
  bool operator==(const VirtualDisplayMode&) const = default;
};

struct VirtualDisplaySettings {
  // New settings with nothing set; none when the system cannot make them.
  static std::optional<VirtualDisplaySettings> create();

  bool hiDPI = false;
  std::vector<VirtualDisplayMode> modes;  // the first becomes the current mode
};

class VirtualDisplay : public std::enable_shared_from_this<VirtualDisplay> {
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
  // "virtual display 16384 "Name"", for logs.
  std::string description() const;
  // Gives the display its modes and puts it online before returning (placed
  // right of the desktop, top at 0); settings applied again replace the
  // modes and keep its place. False, with nothing changed, for no modes, a
  // mode beyond the maximum pixels, a display the system ended, or a refusal
  // of the window server. Linear in the number of modes.
  bool applySettings(const VirtualDisplaySettings& settings);

  VirtualDisplay(DisplayID id, VirtualDisplayDescriptor descriptor, std::uint64_t generation)
      : id_(id), descriptor_(std::move(descriptor)), generation_(generation) {}

 private:
  DisplayID id_;
  VirtualDisplayDescriptor descriptor_;
  std::uint64_t generation_;  // the simulated Mac it was made on
};

}  // namespace platform
