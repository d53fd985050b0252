/*
 * Holds a view's frame, visibility, backing layer, constraints and its place in the view tree. A
 * view owns its subviews by shared pointer and reaches its superview by weak pointer; finding the
 * window, appearance, enclosing menu item, hidden ancestors and descendance all walk up that
 * chain. Changes that can alter what is on screen call showsChange, which passes to the window
 * only while a display capture runs. Hit testing descends through subviews from the last one down,
 * converting the point into each view's coordinates.
 */
#include "platform/widgets/view.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/detail/screen_changes.h"
#include "platform/widgets/application.h"
#include "platform/widgets/menu_item.h"
#include "platform/widgets/view_controller.h"
#include "platform/widgets/window.h"

namespace platform {

// A value outside the listed cases falls through to "none".
const char* layoutAnchorText(LayoutAnchor anchor) {
  switch (anchor) {
    case LayoutAnchor::none: return "none";
    case LayoutAnchor::left: return "left";
    case LayoutAnchor::right: return "right";
    case LayoutAnchor::top: return "top";
    case LayoutAnchor::bottom: return "bottom";
    case LayoutAnchor::leading: return "leading";
    case LayoutAnchor::trailing: return "trailing";
    case LayoutAnchor::width: return "width";
    case LayoutAnchor::height: return "height";
    case LayoutAnchor::centerX: return "centerX";
    case LayoutAnchor::centerY: return "centerY";
    case LayoutAnchor::firstBaseline: return "firstBaseline";
    case LayoutAnchor::lastBaseline: return "lastBaseline";
  }
  return "none";
}

View::View(Rect frame) : frame_(frame) {}

View::~View() {
  // Each child that outlives this view is left with no superview.
  for (auto& child : subviews_) child->superview_.reset();
  // The layer's host link is cleared only if it still points here, since another view may have
  // taken the layer through setLayer.
  if (layer_ && layer_->hostView_ == this) layer_->hostView_ = nullptr;
}

void View::setFrame(Rect frame) {
  // An unchanged frame still brings the layer into line but reports no change.
  if (frame == frame_) return followFrame();
  frame_ = frame;
  followFrame();
  showsChange();
}

void View::showsChange() const {
  // Nothing to work out while no display stream captures the screens.
  if (!graphics_detail::capturesRunning()) return;
  if (Window* w = window()) w->showsChange();
}

void View::followFrame() {
  if (!layer_) return;
  layer_->bounds.size = frame_.size;
  // A frame at (10, 20) sized 100 by 50 with anchor (0.5, 0.5) puts the layer at (60, 45); a
  // view's own layer, anchored at (0, 0), sits at (10, 20).
  layer_->position = {frame_.origin.x + layer_->anchorPoint.x * frame_.size.width,
                      frame_.origin.y + layer_->anchorPoint.y * frame_.size.height};
}

void View::setAlphaValue(double alpha) {
  // Clamped before comparing, so asking for 1.5 when alpha is already 1 reports no change.
  const double old = std::exchange(alpha_, std::clamp(alpha, 0.0, 1.0));
  if (alpha_ != old) showsChange();
}

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  showsChange();
}

void View::setNeedsDisplay() {
  // Counted on every call, whether or not a capture is running.
  ++displayRequests_;
  showsChange();
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v->hidden_) return true;
  return false;
}

void View::setWantsLayer(bool wants) {
  // Turning wantsLayer off keeps any layer already made.
  wantsLayer_ = wants;
  if (wants && !layer_) {
    // A view's own backing layer is anchored at its lower-left corner.
    layer_ = std::make_shared<Layer>();
    layer_->anchorPoint = {0, 0};
    layer_->hostView_ = this;
    followFrame();
  }
}

void View::setLayer(std::shared_ptr<Layer> layer) {
  if (layer_ && layer_->hostView_ == this) layer_->hostView_ = nullptr;
  layer_ = std::move(layer);
  if (layer_) layer_->hostView_ = this;
  // A given layer's bounds size and position are overwritten from the frame, using that layer's
  // own anchor point.
  followFrame();
  showsChange();
}

AppearanceName View::effectiveAppearance() const {
  for (const View* v = this; v; v = v->superview_.lock().get()) {
    if (v->appearance) return *v->appearance;
    // Going up the chain, the first view with its own appearance or with a window that has one
    // decides; the application's appearance is used only when none does.
    if (v->window_ && v->window_->appearance) return *v->window_->appearance;
  }
  return Application::shared()->effectiveAppearance();
}

LayoutConstraint& View::addConstraint(LayoutAnchor anchor, LayoutRelation relation, const std::shared_ptr<View>& target,
                                      LayoutAnchor targetAnchor, double constant, double multiplier) {
  LayoutConstraint c;
  c.anchor = anchor;
  c.relation = relation;
  c.target = target;
  c.targetAnchor = targetAnchor;
  c.constant = constant;
  c.multiplier = multiplier;
  constraints_.push_back(c);
  return constraints_.back();
}

std::optional<double> View::constantConstraint(LayoutAnchor anchor) const {
  for (auto& c : constraints_)
    if (c.isActive && c.anchor == anchor && c.target.expired() && c.targetAnchor == LayoutAnchor::none) return c.constant;
  return std::nullopt;
}

bool View::setConstantConstraint(LayoutAnchor anchor, double constant) {
  for (auto& c : constraints_)
    if (c.isActive && c.anchor == anchor && c.target.expired() && c.targetAnchor == LayoutAnchor::none) {
      c.constant = constant;
      // The window lays out again: one whose size follows its content takes the new size.
      if (auto* w = window()) w->constraintsChanged();
      return true;
    }
  return false;
}

void View::addSubview(const std::shared_ptr<View>& view) { addSubview(view, Ordering::above, nullptr); }

void View::addSubview(const std::shared_ptr<View>& view, Ordering place, const std::shared_ptr<View>& sibling) {
  // Null, this view itself and any of this view's ancestors are refused, as adding them would make
  // a cycle.
  if (!view || view.get() == this || isDescendantOf(*view)) return;
  // Taking it from its old parent first means adding an existing subview again moves it instead of
  // listing it twice.
  view->removeFromSuperview();
  view->superview_ = weak_from_this();
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  // With no sibling, or one not found, the view goes at the end (above) or the start (below);
  // hitTest tries the end first.
  if (it == subviews_.end())
    subviews_.insert(place == Ordering::above ? subviews_.end() : subviews_.begin(), view);
  else
    subviews_.insert(place == Ordering::above ? it + 1 : it, view);
  showsChange();
}

void View::setSubviews(const std::vector<std::shared_ptr<View>>& views) {
  // A copy, because removeFromSuperview edits subviews_ while the loop runs.
  auto old = subviews_;
  for (auto& v : old) v->removeFromSuperview();
  for (auto& v : views) addSubview(v);
}

void View::removeFromSuperview() {
  auto parent = superview_.lock();
  superview_.reset();
  if (!parent) return;
  // Leaving a window ends being its first responder.
  if (auto* w = parent->window(); w && w->firstResponder() && w->firstResponder() != w) {
    // Gives up first responder when it is this view or any view inside it.
    if (auto* r = dynamic_cast<View*>(w->firstResponder()); r && r->isDescendantOf(*this)) w->makeFirstResponder(nullptr);
  }
  auto& list = parent->subviews_;
  // Removed by pointer identity, which drops every entry for this view.
  list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& v) { return v.get() == this; }), list.end());
  parent->showsChange();
}

bool View::isDescendantOf(const View& view) const {
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v == &view) return true;
  return false;
}

Window* View::window() const {
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v->window_) return v->window_;
  return nullptr;
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& id) {
  if (identifier == id) return shared_from_this();
  for (auto& sub : subviews_)
    if (auto found = sub->viewWithIdentifier(id)) return found;
  return nullptr;
}

std::shared_ptr<View> View::viewWithTag(std::int64_t t) {
  if (tag == t) return shared_from_this();
  for (auto& sub : subviews_)
    if (auto found = sub->viewWithTag(t)) return found;
  return nullptr;
}

MenuItem* View::enclosingMenuItem() const {
  for (const View* v = this; v; v = v->superview_.lock().get())
    if (v->menuItem_) return v->menuItem_;
  return nullptr;
}

Point View::convertFromSuperview(Point p) const {
  // The point (15, 25) in a superview, with this frame at (10, 20) and the bounds origin at (0,
  // 100), becomes (5, 105).
  Point local{p.x - frame_.origin.x + boundsOrigin_.x, p.y - frame_.origin.y + boundsOrigin_.y};
  // A flipped superview measures y downwards; the frame is still in its terms.
  return local;
}

Rect View::frameInRoot() const {
  Rect r = frame_;
  for (auto parent = superview_.lock(); parent; parent = parent->superview_.lock()) {
    r.origin.x += parent->frame_.origin.x - parent->boundsOrigin_.x;
    r.origin.y += parent->frame_.origin.y - parent->boundsOrigin_.y;
    // The window's view has its own origin added, and then the walk stops.
    if (parent->window_) break;
  }
  return r;
}

std::shared_ptr<View> View::hitTest(Point point) {
  if (hidden_) return nullptr;
  auto parent = superview_.lock();
  // The frame is given in the superview's coordinates, so it is the superview's flipping that
  // applies.
  const Flipped flipped = parent && parent->isFlipped() ? Flipped::yes : Flipped::no;
  if (!mouseInRect(point, frame_, flipped)) return nullptr;
  const Point local = convertFromSuperview(point);
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
    if (auto hit = (*it)->hitTest(local)) return hit;
  return shared_from_this();
}

bool View::performKeyEquivalent(const WidgetEvent& event) {
  // A copy: a view that takes the event may change the tree.
  auto subviews = subviews_;
  for (auto& sub : subviews)
    if (!sub->isHidden() && sub->performKeyEquivalent(event)) return true;
  return false;
}

void View::layoutSubtreeIfNeeded() {
  // Every view in the subtree counts a pass on each call.
  ++layoutPasses_;
  for (auto& sub : subviews_) sub->layoutSubtreeIfNeeded();
}

Responder* View::nextResponder() const {
  // The controller comes first, then the superview, and the window only for a view with neither.
  if (controller_) return controller_;
  if (auto parent = superview_.lock()) return parent.get();
  return window_;
}

}  // namespace platform
