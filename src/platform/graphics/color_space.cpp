/*
 * Describes five colour spaces, builds colours from their components, and converts a colour to
 * another space by way of linear RGB. Creation and conversion first read a copy of fault settings
 * held in one mutex-guarded static state. Those settings can make a space unavailable or make
 * creation or conversion fail. setColorSpaceFaults replaces the settings and a registered reset
 * hook clears them. Conversion decodes gamma-encoded sources, folds the result to luminance for
 * gray targets, re-encodes for gamma-encoded targets and keeps alpha unchanged.
 */
#include "platform/graphics/color_space.h"

#include <cmath>
#include <mutex>

#include "platform/sim/color_spaces.h"
#include "platform/core/detail/reset_hooks.h"

namespace platform {
namespace {

struct ColorSpaceState {
  std::mutex mutex;
  sim::ColorSpaceFaults faults;
  ColorSpaceState() {
    core_detail::registerResetHook("graphics.colorSpaces", [this] {
      std::lock_guard lock(mutex);
      faults = {};
    });
  }
};

ColorSpaceState& colorSpaceState() {
  static ColorSpaceState s;
  return s;
}

sim::ColorSpaceFaults currentFaults() {
  auto& s = colorSpaceState();
  std::lock_guard lock(s.mutex);
  // Returns a copy, so callers check faults without holding the lock.
  return s.faults;
}

// Rec. 709 luminance weights of linear sRGB.
constexpr double kLumaR = 0.2126, kLumaG = 0.7152, kLumaB = 0.0722;

}  // namespace

std::size_t ColorSpace::componentCount() const { return isGray() ? 1 : 3; }
bool ColorSpace::isLinear() const {
  return name_ == ColorSpaceName::extendedLinearGray || name_ == ColorSpaceName::extendedLinearSRGB;
}
bool ColorSpace::isGray() const {
  return name_ == ColorSpaceName::extendedLinearGray || name_ == ColorSpaceName::extendedGray;
}
std::string ColorSpace::description() const {
  switch (name_) {
    case ColorSpaceName::extendedLinearGray: return "kCGColorSpaceExtendedLinearGray";
    case ColorSpaceName::extendedGray: return "kCGColorSpaceExtendedGray";
    case ColorSpaceName::extendedLinearSRGB: return "kCGColorSpaceExtendedLinearSRGB";
    case ColorSpaceName::extendedSRGB: return "kCGColorSpaceExtendedSRGB";
    case ColorSpaceName::deviceRGB: return "DeviceRGB";
  }
  return "?";
}

double encodeTransfer(double linear) {
  const double a = std::fabs(linear);
  // Works on the magnitude and restores the sign afterwards, so extended negative values mirror
  // the curve: -0.5 encodes to the negative of what 0.5 encodes to.
  const double e = a <= 0.0031308 ? 12.92 * a : 1.055 * std::pow(a, 1.0 / 2.4) - 0.055;
  return std::copysign(e, linear);
}

double decodeTransfer(double encoded) {
  const double a = std::fabs(encoded);
  // 0.04045 is 12.92 × 0.0031308, the encoded side of encodeTransfer's break, so each segment
  // inverts its counterpart.
  const double l = a <= 0.04045 ? a / 12.92 : std::pow((a + 0.055) / 1.055, 2.4);
  return std::copysign(l, encoded);
}

std::shared_ptr<const ColorSpace> colorSpaceCreateWithName(ColorSpaceName name) {
  // A space marked unavailable in the current faults yields an empty pointer.
  if (currentFaults().unavailable.count(name)) return nullptr;
  return std::make_shared<const ColorSpace>(name);
}

std::shared_ptr<const ColorSpace> colorSpaceCreateDeviceRGB() { return colorSpaceCreateWithName(ColorSpaceName::deviceRGB); }

std::shared_ptr<const GraphicsColor> colorCreate(const std::shared_ptr<const ColorSpace>& space,
                                                 std::span<const double> components) {
  if (!space || currentFaults().failColorCreation) return nullptr;
  // Needs the space's components plus alpha: 2 values for a gray space, 4 for an RGB one; any
  // other count yields empty.
  if (components.size() != space->componentCount() + 1) return nullptr;
  // A NaN or infinity in any value, alpha included, rejects the whole colour.
  for (double c : components)
    if (!std::isfinite(c)) return nullptr;
  return std::make_shared<const GraphicsColor>(space, std::vector<double>(components.begin(), components.end()));
}

std::shared_ptr<const GraphicsColor> colorCreateCopyByMatchingToColorSpace(
    const std::shared_ptr<const ColorSpace>& space, const std::shared_ptr<const GraphicsColor>& color) {
  const auto faults = currentFaults();
  if (!space || !color || !color->space() || faults.failConversion) return nullptr;
  const auto& from = *color->space();
  const auto& in = color->components();
  // A colour whose components are empty, such as one returned while noComponents was set, cannot
  // be converted.
  if (in.size() != from.componentCount() + 1) return nullptr;
  // To linear RGB first.
  double rgb[3];
  for (int i = 0; i < 3; ++i) {
    // A gray source spreads its single value over all three channels, so gray 0.5 becomes (0.5,
    // 0.5, 0.5).
    const double c = from.isGray() ? in[0] : in[static_cast<std::size_t>(i)];
    rgb[i] = from.isLinear() ? c : decodeTransfer(c);
  }
  std::vector<double> out;
  if (space->isGray()) {
    // The weights sum to 1, so a neutral linear grey keeps its value, while linear (1, 0, 0) gives
    // 0.2126.
    const double y = kLumaR * rgb[0] + kLumaG * rgb[1] + kLumaB * rgb[2];
    out.push_back(space->isLinear() ? y : encodeTransfer(y));
  } else {
    // For example, extended sRGB 0.5 matched to extended linear sRGB decodes to about 0.214 and is
    // stored without re-encoding.
    for (double c : rgb) out.push_back(space->isLinear() ? c : encodeTransfer(c));
  }
  // Alpha is copied as is and never passes through the transfer curve.
  out.push_back(in.back());
  // The colour still comes back in the target space, but with no components.
  if (faults.noComponents) out.clear();
  return std::make_shared<const GraphicsColor>(space, std::move(out));
}

namespace sim {
void setColorSpaceFaults(const ColorSpaceFaults& faults) {
  auto& s = colorSpaceState();
  std::lock_guard lock(s.mutex);
  s.faults = faults;
}
ColorSpaceFaults colorSpaceFaults() { return currentFaults(); }
}  // namespace sim

}  // namespace platform
