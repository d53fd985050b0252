// On-screen-display manager stand-in: the system's own overlay that shows an
// image with a row of chiclets on one display and fades.
#pragma once

#include <cstdint>

namespace platform {

// The system's image numbers.
namespace OSDImageNumber {
inline constexpr std::int64_t none = 0;
inline constexpr std::int64_t brightness = 1;
inline constexpr std::int64_t volume = 3;
inline constexpr std::int64_t mute = 4;
}  // namespace OSDImageNumber

class OSDManager {
 public:
  // The system's manager; null when the system offers none.
  static OSDManager* shared();

  // Shows image number `image` on the display with `filled` of `total`
  // chiclets, above lower priorities, fading after `msecUntilFade` milliseconds.
  void showImage(std::int64_t image, std::uint32_t displayID, int priority, int msecUntilFade,
                 int filledChiclets, int totalChiclets, bool locked);
  // The same image without a level bar.
  void showImage(std::int64_t image, std::uint32_t displayID, int priority, int msecUntilFade);
};

}  // namespace platform
