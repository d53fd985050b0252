// AppKit visual-effect-view stand-in (NSVisualEffectView): a translucent
// material behind other views; the kit holds its settings.
#pragma once

#include <optional>

#include "platform/widgets/image.h"
#include "platform/widgets/view.h"

namespace platform {

enum class VisualEffectMaterial { titlebar, selection, menu, popover, sidebar, headerView, sheet, windowBackground, hudWindow, fullScreenUI, toolTip, contentBackground, underWindowBackground, underPageBackground };
enum class VisualEffectBlendingMode { behindWindow, withinWindow };
enum class VisualEffectState { followsWindowActiveState, active, inactive };

// Holds material, blending mode, state, emphasis and mask as plain public fields with no setters,
// so nothing reacts when they change; drawing, hit testing and subviews come from View.
class VisualEffectView : public View {
 public:
  using View::View;
  std::string kind() const override { return "visualEffectView"; }

  // Defaults are the window-background material, blended behind the window and following the
  // window's active state.
  VisualEffectMaterial material = VisualEffectMaterial::windowBackground;
  VisualEffectBlendingMode blendingMode = VisualEffectBlendingMode::behindWindow;
  VisualEffectState state = VisualEffectState::followsWindowActiveState;
  bool isEmphasized = false;
  // No mask image when unset.
  std::optional<Image> maskImage;
};

}  // namespace platform
