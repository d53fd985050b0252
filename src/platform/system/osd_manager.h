// On-screen-display manager stand-in: the system's own overlay that shows an
// image with a row of chiclets on one display and fades.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The system's images; a symbol name may be shown instead.
namespace OSDImageName {
inline constexpr char brightness[] = "brightness";
inline constexpr char contrast[] = "contrast";
inline constexpr char volume[] = "volume";
inline constexpr char volumeMuted[] = "volumeMuted";
inline constexpr char keyboardBrightness[] = "keyboardBrightness";
}  // namespace OSDImageName

class OSDManager {
 public:
  // The system's manager; null when the system offers none.
  static OSDManager* shared();

  // Shows `image` on the display with `filled` of `total` chiclets, above lower
  // priorities, fading after `msecUntilFade` milliseconds.
  void showImage(const std::string& image, std::uint32_t displayID, int priority, int msecUntilFade,
                 int filledChiclets, int totalChiclets, bool locked);
};

}  // namespace platform
