/*
 * A stack view keeps its arranged views as weak pointers, apart from its subviews. Insertion adds
 * the view as a subview too. A view that has since moved to another superview is skipped when
 * listing and laying out.
 */
#include "platform/widgets/stack_view.h"

#include <algorithm>

namespace platform {

std::shared_ptr<StackView> StackView::withViews(const std::vector<std::shared_ptr<View>>& views) {
  auto s = std::make_shared<StackView>();
  for (auto& v : views) s->addArrangedSubview(v);
  return s;
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view) { insertArrangedSubview(view, arranged_.size()); }

// Removing first keeps a view listed once. The index is clamped to the end, so with two views
// index 5 appends.
void StackView::insertArrangedSubview(const std::shared_ptr<View>& view, std::size_t index) {
  if (!view) return;
  removeArrangedSubview(view);
  if (view->superview().get() != this) addSubview(view);
  arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(std::min(index, arranged_.size())), view);
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) {
  // Expired entries are pruned at the same time.
  arranged_.erase(std::remove_if(arranged_.begin(), arranged_.end(),
                                 [&](const auto& w) { return w.expired() || w.lock() == view; }),
                  arranged_.end());
}

std::vector<std::shared_ptr<View>> StackView::arrangedSubviews() const {
  std::vector<std::shared_ptr<View>> out;
  // Views now under another superview are left out, though their entries remain.
  for (auto& w : arranged_)
    if (auto v = w.lock(); v && v->superview().get() == this) out.push_back(v);
  return out;
}

void StackView::layoutSubtreeIfNeeded() {
  const bool horizontal = orientation == UserInterfaceOrientation::horizontal;
  const Size size = frame().size;
  double along = horizontal ? edgeInsets.left : edgeInsets.top;
  for (auto& v : arrangedSubviews()) {
    // Hidden views take no room only while detachesHiddenViews is set.
    if (v->isHidden() && detachesHiddenViews) continue;
    const Size s = v->frame().size;
    if (horizontal) {
      v->setFrameOrigin({along, (size.height - s.height) / 2});
      along += s.width + spacing;
    } else {
      // From the top in unflipped coordinates.
      v->setFrameOrigin({(size.width - s.width) / 2, size.height - along - s.height});
      along += s.height + spacing;
    }
  }
  View::layoutSubtreeIfNeeded();
}

}  // namespace platform
