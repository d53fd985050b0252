// CoreGraphics colour-space stand-in: the named extended spaces and device RGB,
// colours made of components in a space, and conversion of a colour to another
// space. Extended spaces carry values below 0 and above 1.
//
// Transfer curve of the gamma-encoded spaces (extendedGray, extendedSRGB): a
// linear value x encodes as 12.92·x for |x| ≤ 0.0031308, else as
// sign(x)·(1.055·|x|^(1/2.4) − 0.055); the same formula continues above 1, so a
// linear 2.0 encodes as about 1.353. Device RGB is taken as gamma-encoded.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

enum class ColorSpaceName { extendedLinearGray, extendedGray, extendedLinearSRGB, extendedSRGB, deviceRGB };

class ColorSpace {
 public:
  explicit ColorSpace(ColorSpaceName name) : name_(name) {}
  ColorSpaceName name() const { return name_; }
  // Colour components without alpha: 1 for the gray spaces, 3 for the others.
  std::size_t componentCount() const;
  bool isLinear() const;
  bool isGray() const;
  // "kCGColorSpaceExtendedLinearGray", ... as the system names them.
  std::string description() const;

 private:
  ColorSpaceName name_;
};

// A colour: its space and its components followed by alpha.
class GraphicsColor {
 public:
  GraphicsColor(std::shared_ptr<const ColorSpace> space, std::vector<double> components)
      : space_(std::move(space)), components_(std::move(components)) {}
  const std::shared_ptr<const ColorSpace>& space() const { return space_; }
  // The components, alpha last; empty when the colour cannot give them.
  const std::vector<double>& components() const { return components_; }

 private:
  std::shared_ptr<const ColorSpace> space_;
  std::vector<double> components_;
};

// The named space; empty when the system does not offer it.
std::shared_ptr<const ColorSpace> colorSpaceCreateWithName(ColorSpaceName name);
std::shared_ptr<const ColorSpace> colorSpaceCreateDeviceRGB();
// A colour of `components` (the space's components, then alpha); empty when the
// count does not fit the space or a value is not finite.
std::shared_ptr<const GraphicsColor> colorCreate(const std::shared_ptr<const ColorSpace>& space,
                                                 std::span<const double> components);
// The colour matched to `space`; empty when it cannot be converted.
std::shared_ptr<const GraphicsColor> colorCreateCopyByMatchingToColorSpace(
    const std::shared_ptr<const ColorSpace>& space, const std::shared_ptr<const GraphicsColor>& color);

// The transfer curve above, both ways.
double encodeTransfer(double linear);
double decodeTransfer(double encoded);

}  // namespace platform
