/*
 * Manages a box's content view: made lazily to fill the box, and swapped by detaching the old one
 * first.
 */
#include "platform/widgets/box.h"

namespace platform {

const std::shared_ptr<View>& Box::contentView() {
  if (!content_) setContentView(std::make_shared<View>(Rect{{0, 0}, frame().size}));
  return content_;
}

void Box::setContentView(std::shared_ptr<View> view) {
  if (content_) content_->removeFromSuperview();
  content_ = std::move(view);
  if (content_) addSubview(content_);
}

}  // namespace platform
