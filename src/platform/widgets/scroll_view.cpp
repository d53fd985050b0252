/*
 * Keeps a clip view over the document view; scrolling clamps the asked-for origin to the document,
 * moves the clip view's bounds there and appends that origin to the log.
 */
#include "platform/widgets/scroll_view.h"

#include <algorithm>

namespace platform {

ScrollView::ScrollView(Rect frame) : View(frame) {
  clip_ = std::make_shared<ClipView>(Rect{{0, 0}, frame.size});
}

void ScrollView::tile() {
  // Attaches the clip view if needed and matches it to the scroll view's current size before
  // anything measures it.
  if (clip_->superview().get() != this) addSubview(clip_);
  clip_->setFrame({{0, 0}, this->frame().size});
}

void ScrollView::setDocumentView(std::shared_ptr<View> view) {
  tile();
  if (document_) document_->removeFromSuperview();
  document_ = std::move(view);
  if (document_) clip_->addSubview(document_);
  clip_->setBoundsOrigin({0, 0});
}

Rect ScrollView::documentVisibleRect() const { return clip_->bounds(); }

void ScrollView::scrollTo(Point origin) {
  tile();
  const Size doc = document_ ? document_->frame().size : Size{};
  const Size visible = clip_->frame().size;
  // E.g. a document 1000 high in a 300-high clip keeps y within 0..700; a document smaller than
  // the clip pins the origin at 0.
  origin.x = std::clamp(origin.x, 0.0, std::max(0.0, doc.width - visible.width));
  origin.y = std::clamp(origin.y, 0.0, std::max(0.0, doc.height - visible.height));
  clip_->setBoundsOrigin(origin);
  scrolls_.push_back(origin);
}

void ScrollView::scrollWheel(const WidgetEvent& event) {
  const Point at = clip_->bounds().origin;
  scrollTo({at.x - event.deltaX, at.y + event.deltaY});
}

}  // namespace platform
