// The native-brightness back end of built-in panels and Apple displays: sets
// and reads the system's own brightness, follows changes others make (the
// brightness keys, ambient light, the system settings), smooths its changes
// with a seek loop of its own and writes on the one "appleQueue".
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "controls/controller.h"
#include "platform/core/dispatch.h"

namespace orvane {

class Apple : public Controller {
 public:
  static constexpr std::string_view kClassName = "Apple";
  // The delay between a change report and the refresh it leads to.
  static constexpr double kRefreshDelay = 0.01;

  // A new controller for the device: its value is the brightness the system
  // reports; a display's change notifications are registered.
  static std::shared_ptr<Apple> make(const std::shared_ptr<Device>& device);
  ~Apple() override;

  // The serial queue that carries every brightness write of every display.
  static platform::Queue appleQueue();

  std::string_view className() const override { return kClassName; }
  const std::vector<Control>& supportedControls() const override;
  const std::vector<Control>& smoothedControls() const override;
  void seek(Transition transition, std::int64_t token) override;
  void didFinishSeeking() override;
  bool isSeeking(std::optional<Control> control = std::nullopt) const override;
  // The sequence keeps its number across the sleep: a refresh then takes no
  // reading of where it stopped for the value, and it goes on after the wake.
  void stopSeekForSleep() override { noteSeekStoppedBySleep(); }
  void applySeekerValues() override;
  void applyValue(Control control) override;
  // Reads the brightness into the value unless a seek runs.
  void refresh() override;

  // Queues the write of `brightness` for a display; false for another device.
  bool setBrightness(float brightness);
  // Refreshes 0.01 s from now unless a seek runs.
  void scheduleRefresh();
  // A change report for the display: its controller refreshes. Main thread.
  static void handleBrightnessChange(std::uint32_t displayID);

 protected:
  Apple() = default;

 private:
  // The display's brightness as the system reports it; 1 for another device.
  float currentBrightness() const;
};

// Stops the change notifications of the device's first Apple controller (of a
// display) and removes every Apple controller from its map.
void removeAppleControllers(Device& device);

}  // namespace orvane
