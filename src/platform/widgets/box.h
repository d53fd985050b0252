// AppKit box stand-in (NSBox): a primary box, a separator line, or a custom
// box with border and fill colours, width and corner radius, and a content view.
#pragma once

#include <optional>
#include <string>

#include "platform/graphics/color.h"
#include "platform/widgets/view.h"

namespace platform {

enum class BoxType { primary, separator, custom };
enum class TitlePosition { noTitle, aboveTop, atTop, belowTop, aboveBottom, atBottom, belowBottom };

class Box : public View {
 public:
  using View::View;
  std::string kind() const override { return "box"; }

  BoxType boxType = BoxType::primary;
  std::string title;
  TitlePosition titlePosition = TitlePosition::atTop;
  std::optional<Color> borderColor;
  std::optional<Color> fillColor;
  double borderWidth = 1;
  double cornerRadius = 0;
  bool isTransparent = false;
  Size contentViewMargins{5, 5};

  // The box's content view (made on first use, a subview filling the box).
  const std::shared_ptr<View>& contentView();
  void setContentView(std::shared_ptr<View> view);

 private:
  std::shared_ptr<View> content_;
};

}  // namespace platform
