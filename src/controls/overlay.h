// The dimming-overlay back end: dims a display whose gamma tables may not be
// used with a black, borderless, click-through window over the whole screen at
// the shielding level, whose content is made more or less opaque. It also
// keeps the overlay windows, one per display. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "controls/controller.h"
#include "platform/widgets/window.h"

namespace orvane {

class Display;

class Overlay : public Controller {
 public:
  static constexpr std::string_view kClassName = "Overlay";

  // A new controller for the display with its stored value restored.
  static std::shared_ptr<Overlay> make(const std::shared_ptr<Device>& device);
  ~Overlay() override;

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  const std::vector<Control>& smoothedControls() const override;
  // False for a display that mirrors another (a mirror target).
  bool isAvailable() const override;
  // The window's content alpha becomes 1 − the seeker value.
  void applySeekerValues() override;
  // The window follows the screen's frame.
  void refresh() override;

 protected:
  Overlay() = default;
};

// The overlay windows by display ID.
std::map<std::uint32_t, std::shared_ptr<platform::Window>>& overlayWindows();
// Whether the display shows another display's picture (it is in a mirror set
// and mirrors a display other than itself).
bool isMirroringAnotherDisplay(std::uint32_t displayID);
// The display's overlay window, created when it has none; none for a display
// that mirrors another or has no screen.
std::shared_ptr<platform::Window> overlayWindow(std::uint32_t displayID);
std::shared_ptr<platform::Window> createOverlayWindow(std::uint32_t displayID);
// Closes the display's overlay window; whether it had one.
bool destroyOverlay(std::uint32_t displayID);

std::shared_ptr<Overlay> overlayController(const Device& device);
void removeOverlayControllers(const std::map<Control, std::shared_ptr<Controller>>& snapshot, Device& device);
// Forgets every overlay window (a fresh start).
void resetOverlayWindows();

}  // namespace orvane
