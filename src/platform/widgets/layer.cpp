/*
 * Keeps the layer tree's links and computes a layer's frame; setting contents climbs to the root
 * layer and tells the view that root backs.
 */
#include "platform/widgets/layer.h"

#include <algorithm>

#include "platform/widgets/view.h"

namespace platform {

LayerContents& LayerContents::operator=(std::shared_ptr<Surface> surface) {
  // Setting the same surface again is no change, and nobody is told.
  if (surface == surface_) return *this;
  surface_ = std::move(surface);
  layer_.contentsChanged();
  return *this;
}

void Layer::contentsChanged() const {
  const Layer* root = this;
  // Only the topmost layer's host view is told, so a tree whose root backs no view shows nothing.
  for (auto up = superlayer_.lock(); up; up = up->superlayer_.lock()) root = up.get();
  if (root->hostView_) root->hostView_->showsChange();
}

Rect Layer::frame() const {
  // Corners relative to the anchor point, turned, then moved to the position.
  const double ax = anchorPoint.x * bounds.size.width, ay = anchorPoint.y * bounds.size.height;
  const Point corners[4] = {{-ax, -ay}, {bounds.size.width - ax, -ay}, {-ax, bounds.size.height - ay},
                            {bounds.size.width - ax, bounds.size.height - ay}};
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Example: bounds 10×20, anchor (0.5, 0.5) and an identity transform give corners spanning −5..5
  // by −10..10, so position (100, 100) yields the frame (95, 90, 10, 20).
  for (int i = 0; i < 4; ++i) {
    const Point p = transform.apply(corners[i]);
    x0 = i == 0 ? p.x : std::min(x0, p.x);
    y0 = i == 0 ? p.y : std::min(y0, p.y);
    x1 = i == 0 ? p.x : std::max(x1, p.x);
    y1 = i == 0 ? p.y : std::max(y1, p.y);
  }
  return makeRect(position.x + x0, position.y + y0, x1 - x0, y1 - y0);
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
  if (!layer || layer.get() == this) return;
  // Detaching first keeps a layer in at most one sublayer list; re-adding it to the same parent
  // moves it to the top.
  layer->removeFromSuperlayer();
  layer->superlayer_ = weak_from_this();
  sublayers_.push_back(layer);
}

void Layer::removeFromSuperlayer() {
  auto parent = superlayer_.lock();
  superlayer_.reset();
  if (!parent) return;
  auto& list = parent->sublayers_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& l) { return l.get() == this; }), list.end());
}

}  // namespace platform
