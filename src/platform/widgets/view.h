// AppKit view stand-in: a rectangle in its superview with alpha, hidden state,
// an optional backing layer and subviews. It draws nothing; controls, sliders
// and grid views derive from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/widgets/geometry.h"
#include "platform/widgets/layer.h"
#include "platform/widgets/responder.h"

namespace platform {

class Window;

class View : public Responder, public std::enable_shared_from_this<View> {
 public:
  explicit View(Rect frame = {});
  ~View() override;

  // A short name of the view's class for inspection ("view", "textField", ...).
  virtual std::string kind() const { return "view"; }

  Rect frame() const { return frame_; }
  void setFrame(Rect frame) { frame_ = frame; }
  // The view's own coordinate space: origin zero, the frame's size.
  Rect bounds() const { return {{0, 0}, frame_.size}; }

  double alphaValue() const { return alpha_; }
  // Clamped to 0...1, as the real view does.
  void setAlphaValue(double alpha);
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  // Turning the layer on gives the view a plain layer unless one was set.
  bool wantsLayer() const { return wantsLayer_; }
  void setWantsLayer(bool wants);
  const std::shared_ptr<Layer>& layer() const { return layer_; }
  void setLayer(std::shared_ptr<Layer> layer) { layer_ = std::move(layer); }

  std::string identifier;  // the user-interface identifier (settings panes bind controls by it)
  int tag = 0;

  // Appends `view` on top of the subviews, taking it from its old superview.
  void addSubview(const std::shared_ptr<View>& view);
  void removeFromSuperview();
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  std::shared_ptr<View> superview() const { return superview_.lock(); }
  // The window the view is in, through its superviews; null when none.
  Window* window() const;

  // Marks the view for redrawing; counted so a test can see a redisplay.
  void setNeedsDisplay() { ++displayRequests_; }
  int displayRequests() const { return displayRequests_; }
  // Lays out the view and its subviews when they need it; counted.
  void layoutSubtreeIfNeeded() { ++layoutPasses_; }
  int layoutPasses() const { return layoutPasses_; }

  Responder* nextResponder() const override;

 private:
  friend class Window;
  Rect frame_;
  double alpha_ = 1.0;
  bool hidden_ = false;
  bool wantsLayer_ = false;
  std::shared_ptr<Layer> layer_;
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<View> superview_;
  Window* window_ = nullptr;  // set on the content view by its window
  int displayRequests_ = 0;
  int layoutPasses_ = 0;
};

}  // namespace platform
