// Visual feedback of keyboard commands: the system's own bezel (an image and
// a level bar) on a display, and the app's own windows drawn at the same
// place: an icon window (a symbol, for controls the bezel has no image for,
// and for one-shot toggles) and a text window (one line, such as a
// resolution preview). Each own window fades out after its delay; a new one
// hides the older windows of its kind on the same display at once. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/control.h"
#include "platform/graphics/color.h"
#include "platform/widgets/font.h"

namespace orvane {

using SymbolWeight = platform::FontWeight;
struct OSDRequest;

class NativeOSD {
 public:
  NativeOSD() = delete;

  // The system bezel's images, with the numbers the system's manager expects.
  enum class OSDImage : std::int64_t { brightness = 1, volume = 3, mute = 4, none = 0 };

  // Height of the own windows' centre line above the bottom of the display's screen.
  static constexpr double osdBaseHeight = 254.0;
  // The usual icon window size, in points.
  static constexpr double iconSize = 121.0;
  static constexpr double textSize = 12.0;
  static constexpr double textWidth = 400.0;
  static constexpr int priority = 500;
  static constexpr int bezelFadeMilliseconds = 1000;
  static constexpr double fadeDuration = 1.0;
  static constexpr double iconAlphaWithTint = 0.8;

  // The bezel with a level (value × 100 of maxValue × 100 chiclets), then the
  // icon window, then the text window. Nothing at all without the system's manager.
  static void show(const OSDRequest& request);
  // show with a small accent symbol in the icon window (a chevron up or down,
  // `offset` points that way from the centre line; an empty symbol: none) for
  // a brightness step that upscales or dims in software.
  static void showWithIndicator(std::uint32_t displayID, Control control, float value, const std::string& symbol,
                                double offset);
  // The bezel without a level, then an icon window.
  static void showImage(std::uint32_t displayID, Control control, std::optional<std::string> icon);
  // Orders out every own window; their fades still close them later.
  static void dismissAllWindows();
  // An icon window on the display (none: the display's icon windows go).
  static void showIconWindow(std::uint32_t displayID, std::optional<std::string> icon, double size,
                             SymbolWeight weight, double yOffset, std::uint32_t delay,
                             std::optional<platform::Color> tint);
  // A text window on the display (none: the display's text windows go).
  static void showTextWindow(std::uint32_t displayID, std::optional<std::string> text, double fontSize,
                             SymbolWeight weight, double yOffset, std::uint32_t delay,
                             std::optional<platform::Color> color);
  // The bezel image and the default own icon of a control at a value.
  static std::pair<OSDImage, std::optional<std::string>> image(Control control, float value);
  // The own windows alive now (shown or fading), for each kind.
  static std::size_t iconWindowCount();
  static std::size_t textWindowCount();
  // Forgets every own window without closing it (part of resetAppGlobals()):
  // their fades belong to the executor being replaced.
  static void resetWindows();
};

// What NativeOSD::show shows, named field by field at the call.
struct OSDRequest {
  std::uint32_t displayID = 0;
  // The control whose bezel image and own icon are shown (none: no bezel image).
  Control control = Control::none;
  // The level, in chiclets of maxValue.
  float value = 0;
  float maxValue = 64;
  // The icon window: the symbol (none: the control's own), its size, weight,
  // offset from the centre line, fade delay in milliseconds, tint.
  std::optional<std::string> icon{};
  double iconSize = NativeOSD::iconSize;
  SymbolWeight iconWeight = SymbolWeight::regular;
  double iconYOffset = 0;
  std::uint32_t iconDelay = 1000;
  std::optional<platform::Color> iconTint{};
  // The text window: its line (none: no text window), offset, fade delay, colour.
  std::optional<std::string> text{};
  double textYOffset = 0;
  std::uint32_t textDelay = 1000;
  std::optional<platform::Color> textColor{};
};

}  // namespace orvane
