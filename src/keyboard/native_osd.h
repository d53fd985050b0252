// The on-screen display that shows a control's new level: the system's own
// overlay (image and chiclets) on the display that changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/control.h"
#include "platform/widgets/color.h"

namespace orvane {

enum class SymbolWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };

class NativeOSD {
 public:
  NativeOSD() = delete;

  // The default side of the app's own symbol window, in points.
  static constexpr double iconSize = 121.0;

  // Sixteen chiclets instead of a hundred; the overlay drawn as locked.
  enum class SixteenChiclet : bool { no, yes };
  enum class Locked : bool { no, yes };

  // Shows `value` of `maximum` for `control` on the display (0: the caller has
  // none). With the system's manager present, its overlay shows the control's
  // image at priority 500, fading after 1000 ms, with value × 100 of maximum ×
  // 100 chiclets, or in sixteen-chiclet mode round(16 × value ÷ maximum) of 16.
  // Without the manager nothing is shown. The symbol and text arguments belong
  // to the app's own symbol and text windows, which do not exist yet.
  static void show(std::uint32_t displayID, Control control, SixteenChiclet sixteenChiclet, Locked locked,
                   std::optional<std::string> symbol, float value, float maximum, double symbolSize,
                   SymbolWeight symbolWeight, double symbolOffset, double textOffset, int symbolTimeMilliseconds,
                   std::optional<platform::Color> symbolTint, std::optional<std::string> text,
                   int textTimeMilliseconds, std::optional<platform::Color> textColor);

  // The system image that belongs to a control at a value.
  static std::string imageFor(Control control, float value);
};

}  // namespace orvane
