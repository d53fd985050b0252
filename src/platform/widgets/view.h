// AppKit view stand-in (NSView): a rectangle in its superview with bounds,
// alpha, hidden state, tag, identifier, an optional backing layer, an
// appearance, recorded layout constraints and ordered subviews. Its next
// responder is its view controller when it has one, else its superview, else
// its window. It draws nothing; controls, sliders and grid views derive from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/appearance.h"
#include "platform/widgets/geometry.h"
#include "platform/widgets/graphics_context.h"
#include "platform/widgets/image_filter.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/layout_constraint.h"
#include "platform/widgets/responder.h"

namespace platform {

class Window;
class ViewController;
class MenuItem;

// Where a subview goes among its siblings.
enum class Ordering { below, above };

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  explicit View(Rect frame = {});
  ~View() override;

  std::string kind() const override { return "view"; }

  Rect frame() const { return frame_; }
  void setFrame(Rect frame);
  void setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }
  void setFrameSize(Size size) { setFrame({frame_.origin, size}); }
  // The view's own coordinate space: the bounds origin (moved by scrolling) and the frame's size.
  Rect bounds() const { return {boundsOrigin_, frame_.size}; }
  void setBoundsOrigin(Point origin) { boundsOrigin_ = origin; }
  // Flipped views have their origin at the top left.
  virtual bool isFlipped() const { return false; }

  double alphaValue() const { return alpha_; }
  // Clamped to 0...1, as the real view does.
  void setAlphaValue(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  // Hidden itself or inside a hidden superview.
  bool isHiddenOrHasHiddenAncestor() const;

  // Turning the layer on gives the view a plain layer unless one was set.
  // The layer's bounds and position follow the view's frame (see layer.h).
  bool wantsLayer() const { return wantsLayer_; }
  void setWantsLayer(bool wants);
  const std::shared_ptr<Layer>& layer() const { return layer_; }
  void setLayer(std::shared_ptr<Layer> layer);

  // The user-interface identifier (settings panes bind controls by it); none when unset.
  std::optional<std::string> identifier;
  // Tags reach bit 63 (settings) and may be negative (menus).
  std::int64_t tag = 0;
  std::string toolTip;
  // Filters over what lies behind the view (backgroundFilters), kept as data.
  std::vector<ImageFilter> backgroundFilters;
  // The view that takes the keyboard focus when the person presses Tab in
  // this one (AppKit's key-view loop); none when unset.
  std::weak_ptr<View> nextKeyView;
  std::uint64_t autoresizingMask = 0;
  bool translatesAutoresizingMaskIntoConstraints = true;

  // The appearance set on this view (none: inherited) and the one it shows:
  // its own, else its superview's, else its window's, else the application's.
  std::optional<AppearanceName> appearance;
  AppearanceName effectiveAppearance() const;

  // Layout constraints as recorded; anchors of a view against a target or a constant.
  LayoutConstraint& addConstraint(LayoutAnchor anchor, LayoutRelation relation, const std::shared_ptr<View>& target,
                                  LayoutAnchor targetAnchor, double constant, double multiplier = 1.0);
  // A constant constraint (width = 773).
  LayoutConstraint& addConstraint(LayoutAnchor anchor, double constant) {
    return addConstraint(anchor, LayoutRelation::equal, nullptr, LayoutAnchor::none, constant);
  }
  const std::vector<LayoutConstraint>& constraints() const { return constraints_; }
  void removeAllConstraints() { constraints_.clear(); }
  // The active constant of the first constraint on `anchor` without a target.
  std::optional<double> constantConstraint(LayoutAnchor anchor) const;
  // Sets the constant of that constraint (an outlet to it changes it); false when there is none.
  bool setConstantConstraint(LayoutAnchor anchor, double constant);

  // Appends `view` on top of the subviews, taking it from its old superview.
  void addSubview(const std::shared_ptr<View>& view);
  // Inserts `view` just below or above `sibling` (at the bottom or top when
  // `sibling` is null or not a subview).
  void addSubview(const std::shared_ptr<View>& view, Ordering place, const std::shared_ptr<View>& sibling);
  void setSubviews(const std::vector<std::shared_ptr<View>>& views);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // True when this view is `view` or inside it.
  bool isDescendantOf(const View& view) const;
  // The window the view is in, through its superviews; null when none.
  Window* window() const;
  // The first view of this subtree (depth first, this one included) with the identifier.
  std::shared_ptr<View> viewWithIdentifier(const std::string& identifier);
  std::shared_ptr<View> viewWithTag(std::int64_t tag);

  // The menu item whose view holds this view (through superviews); null when none.
  MenuItem* enclosingMenuItem() const;
  // The view controller whose view this is; null when none.
  ViewController* viewController() const { return controller_; }

  // Hit testing: `point` is in the superview's coordinates. The deepest
  // visible view under the point, later subviews first; null outside.
  // Classes override it to take clicks for themselves or let them through.
  virtual std::shared_ptr<View> hitTest(Point point);
  // A point of the superview's coordinates in this view's own.
  Point convertFromSuperview(Point p) const;
  // The frame of the view in its window's content (or root view's) coordinates.
  Rect frameInRoot() const;

  // Key equivalents: a key-down with Command or Control is offered down the
  // view tree before it reaches the first responder; true when a view took
  // it. The base class offers it to each subview in turn.
  virtual bool performKeyEquivalent(const WidgetEvent& event);

  // Called just before each drawing of the view (viewWillDraw): a view
  // readies what its look depends on (its appearance, its colours).
  virtual void viewWillDraw() {}
  // Custom drawing: views that draw themselves override this (in their own
  // coordinates); the kit's own views have a default look drawn by the renderer.
  virtual void draw(Rect dirtyRect, GraphicsContext& context) {}

  // Marks the view for redrawing; counted so a test can see a redisplay.
  void setNeedsDisplay();
  int displayRequests() const { return displayRequests_; }
  // The height the view needs when it is `width` wide, for a view whose
  // content wraps (a wrapping label, whose lines Auto Layout lets grow as its
  // width shrinks); none for a view whose height does not follow its width.
  virtual std::optional<double> fittingHeight(double /*width*/) const { return std::nullopt; }

  // Lays out the view and its subviews when they need it; counted.
  virtual void layoutSubtreeIfNeeded();
  int layoutPasses() const { return layoutPasses_; }

  Responder* nextResponder() const override;

 private:
  friend class Window;
  friend class ViewController;
  friend class MenuItem;
  friend class Layer;
  // Puts the backing layer's bounds and position in line with the frame.
  void followFrame();
  // What the view shows changed (a new surface in its layer too): the window
  // showing it tells the window server.
  void showsChange() const;
  Rect frame_;
  Point boundsOrigin_;
  double alpha_ = 1.0;
  bool hidden_ = false;
  bool wantsLayer_ = false;
  std::shared_ptr<Layer> layer_;
  std::vector<LayoutConstraint> constraints_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
  Window* window_ = nullptr;              // set on the content view by its window
  ViewController* controller_ = nullptr;  // set by the controller that owns the view
  MenuItem* menuItem_ = nullptr;          // set on an item's view by the item, cleared when it goes
  int displayRequests_ = 0;
  int layoutPasses_ = 0;
};

}  // namespace platform
