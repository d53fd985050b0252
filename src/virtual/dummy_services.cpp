// Stand-in until the virtual displays are built: restoring creates a plain
// Dummy for each stored serial; association does nothing; createVirtualDisplay
// makes a real virtual display of the window server from the aspect terms.
#include "virtual/dummy_services.h"

#include <algorithm>

#include "app/app_delegate.h"
#include "base/log.h"
#include "base/prefs.h"
#include "display/display.h"
#include "virtual/dummy.h"

namespace orvane {

void restoreDummies() {
  auto serials = prefs().arrayForKey(prefsKey(PrefKey::dummySerialList));
  if (!serials) return;
  for (auto& value : *serials) {
    auto serial = value.numberAsInteger();
    if (!serial || *serial < 0 || *serial > 0xFFFFFFFF) continue;
    log("Restoring dummy with serial " + std::to_string(*serial) + " from preferences");
    auto dummy = std::make_shared<Dummy>(static_cast<std::uint32_t>(*serial));
    if (!addDevice(dummy)) continue;
    const bool wanted = !dummy->prefsExists(PrefKey::isConnected) || dummy->prefsBool(PrefKey::isConnected);
    if (wanted && !(app && app->safeMode)) dummy->connect(false);
  }
}

void followAssociatedOrientation() {}
void enforceAssociatedConnect() {}
void enforceAssociatedMirror() {}
void activateAssociatedFullScreenStreams() {}

std::shared_ptr<platform::VirtualDisplay> createVirtualDisplay(std::uint32_t aspectWidth, std::uint32_t aspectHeight,
                                                               std::uint32_t multiplierStep, SingleMode singleMode,
                                                               Portrait portrait, const std::string& name,
                                                               std::uint32_t serialNumber, HiDPI hiDPI,
                                                               const std::vector<double>& refreshRates) {
  const bool single = singleMode == SingleMode::yes;
  const bool upright = portrait == Portrait::yes;
  const bool doubled = hiDPI == HiDPI::yes;
  if (aspectWidth == 0 || aspectHeight == 0 || multiplierStep == 0 || refreshRates.empty()) return nullptr;
  std::uint32_t width = upright ? aspectHeight : aspectWidth;
  std::uint32_t height = upright ? aspectWidth : aspectHeight;
  platform::VirtualDisplaySettings settings;
  settings.hiDPI = doubled;
  // Several modes: multiples of the aspect in steps, smallest first, up to 8K.
  const std::uint32_t unit = single ? 1 : multiplierStep;
  const std::uint32_t steps = single ? 1 : std::max<std::uint32_t>(1, 8192 / (std::max(width, height) * unit));
  for (std::uint32_t i = 1; i <= steps; ++i)
    for (double rate : refreshRates) settings.modes.push_back({width * unit * i, height * unit * i, rate});
  const auto& largest = settings.modes.back();
  platform::VirtualDisplayDescriptor descriptor;
  descriptor.name = name;
  descriptor.maxPixelsWide = largest.width * (doubled ? 2 : 1);
  descriptor.maxPixelsHigh = largest.height * (doubled ? 2 : 1);
  // 218 points per inch, as the app's own virtual displays report.
  descriptor.sizeInMillimeters = {25.4 * largest.width / 218.0, 25.4 * largest.height / 218.0};
  descriptor.serialNum = serialNumber;
  descriptor.vendorID = kDummyVendorNumber;
  descriptor.productID = (aspectWidth << 8) + aspectHeight;
  auto display = platform::VirtualDisplay::create(descriptor);
  if (!display || !display->applySettings(settings)) return nullptr;
  return display;
}

}  // namespace orvane
