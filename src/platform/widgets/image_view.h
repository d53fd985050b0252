// AppKit image-view stand-in (NSImageView): shows an image by name with its
// scaling and tint.
#pragma once

#include <optional>

#include "platform/widgets/control.h"
#include "platform/widgets/image.h"

namespace platform {

class ImageView : public Control {
 public:
  using Control::Control;
  std::string kind() const override { return "imageView"; }

  static std::shared_ptr<ImageView> withImage(Image image) {
    auto v = std::make_shared<ImageView>(Rect{{0, 0}, image.size});
    v->image = std::move(image);
    return v;
  }

  std::optional<Image> image;
  ImageScaling imageScaling = ImageScaling::proportionallyDown;
  std::optional<Color> contentTintColor;
  bool isEditable = false;
};

}  // namespace platform
