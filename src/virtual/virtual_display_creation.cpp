// The window server's virtual display of a dummy: its range of sizes, its
// identity and its ladder of modes.
#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/prefs.h"
#include "platform/core/dispatch.h"
#include "display/display.h"
#include "virtual/dummy_services.h"

namespace orvane {

namespace {

// The physical diagonal of every virtual display: 24 inches in millimetres,
// as 24 × 25.4 evaluates in double precision.
constexpr double kDiagonalMillimetres = 609.5999999999999;

struct MultiplierRange {
  std::int64_t min = 1, max = 1;
};

// The multipliers whose sizes have both sides within the smallest and the
// largest side allowed, computed in single precision.
MultiplierRange multiplierRange(std::int64_t width, std::int64_t height, std::int64_t step) {
  const float minPx = appPrefsBool(PrefKey::enableLessThan720p) ? 360.0f : 720.0f;
  const float maxPx = appPrefsBool(PrefKey::enable16K) ? 16384.0f : 8192.0f;
  const float unitWidth = static_cast<float>(width) * static_cast<float>(step);
  const float unitHeight = static_cast<float>(step) * static_cast<float>(height);
  MultiplierRange range;
  range.min = std::max(static_cast<std::int64_t>(std::ceil(minPx / unitWidth)),
                       static_cast<std::int64_t>(std::ceil(minPx / unitHeight)));
  range.max = std::min(static_cast<std::int64_t>(std::floor(maxPx / unitWidth)),
                       static_cast<std::int64_t>(std::floor(maxPx / unitHeight)));
  return range;
}

}  // namespace

std::shared_ptr<platform::VirtualDisplay> createVirtualDisplay(std::int64_t aspectWidth, std::int64_t aspectHeight,
                                                               std::int64_t multiplierStep, SingleMode singleMode,
                                                               Portrait portrait, const std::string& name,
                                                               std::uint32_t serialNumber, HiDPI hiDPI,
                                                               const std::vector<double>& refreshRates) {
  const std::int64_t width = portrait == Portrait::yes ? aspectHeight : aspectWidth;
  const std::int64_t height = portrait == Portrait::yes ? aspectWidth : aspectHeight;
  // A term or step that is not positive (an edited settings file) has no sizes.
  if (width <= 0 || height <= 0 || multiplierStep <= 0) {
    log("Invalid definition for " + name);
    return nullptr;
  }
  const auto range = singleMode == SingleMode::yes ? MultiplierRange{} : multiplierRange(width, height, multiplierStep);
  if (range.max < range.min) {
    log("Invalid definition for " + name);
    return nullptr;
  }
  log("Creating virtual display: " + name);
  auto descriptor = platform::VirtualDisplayDescriptor::create();
  if (!descriptor) return nullptr;
  descriptor->queue = platform::globalQueue(platform::QoS::userInteractive);
  descriptor->name = name;
  // The range keeps every side within 16384 pixels.
  descriptor->maxPixelsWide = static_cast<std::uint32_t>(width * multiplierStep * range.max);
  descriptor->maxPixelsHigh = static_cast<std::uint32_t>(height * multiplierStep * range.max);
  const double w = static_cast<double>(width), h = static_cast<double>(height);
  const double perUnit = kDiagonalMillimetres / std::sqrt(w * w + h * h);
  descriptor->sizeInMillimeters = {w * perUnit, h * perUnit};
  descriptor->serialNum = serialNumber;
  descriptor->productID =
      static_cast<std::uint32_t>(std::min<std::int64_t>(width - 1, 255) * 256 + std::min<std::int64_t>(height - 1, 255));
  descriptor->vendorID = kDummyVendorNumber;
  // The system ended the display; the dummy learns of it through the display
  // list, so the handler only reports it.
  descriptor->terminationHandler = [](const std::string& reason, const std::shared_ptr<platform::VirtualDisplay>& ended) {
    log("Dummy termination: " + reason + ", " + (ended ? ended->description() : std::string("no display")));
  };
  auto display = platform::VirtualDisplay::create(*descriptor);
  if (!display) return nullptr;
  log("Creating display, preparing modes");
  std::vector<platform::VirtualDisplayMode> modes;
  modes.reserve(static_cast<std::size_t>(range.max - range.min + 1) * refreshRates.size());
  for (std::int64_t m = range.min; m <= range.max; ++m)
    for (double rate : refreshRates)
      modes.push_back({static_cast<std::uint32_t>(width * m * multiplierStep),
                       static_cast<std::uint32_t>(height * m * multiplierStep), rate});
  auto settings = platform::VirtualDisplaySettings::create();
  if (!settings) return nullptr;
  log("Preparing settings for display");
  settings->hiDPI = hiDPI == HiDPI::yes;
  settings->modes = std::move(modes);
  if (!display->applySettings(*settings)) return nullptr;
  log("Settings are successfully applied. Dummy Display ID is " + std::to_string(display->displayID()));
  return display;
}

}  // namespace orvane
