// Core Animation stand-in (CALayer, CAShapeLayer, CAMetalLayer): the backing
// layer of a view and the layers added to it. It draws nothing; it holds what
// the system sets on it, and pictures of the simulated Mac draw its contents.
//
// Geometry as Core Animation has it: `bounds` is the layer's own rectangle,
// `anchorPoint` a point of it in unit coordinates ((0, 0) its lower-left
// corner, (0.5, 0.5) its centre), `position` where the anchor point sits in
// the superlayer (for a view's backing layer: the superview's coordinates),
// and `transform` turns the layer about its anchor point. A view keeps its
// backing layer's bounds and position in step with its frame, keeping the
// anchor point (0, 0 for the layer a view makes itself).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/geometry.h"
#include "platform/graphics/surface.h"
#include "platform/graphics/transform3d.h"
#include "platform/widgets/bezier_path.h"

namespace platform {

class Layer;
class View;

// What a layer shows (its `contents`): a surface, kept by identity (never
// copied); none shows the background only. Read it as the surface it holds.
// Setting another surface is a change of what the window showing the layer
// shows, as a Core Animation commit is: the window server recomposes the
// screens under that window (a stream window's new frame is a change of the
// display it sits on).
class LayerContents {
 public:
  explicit LayerContents(Layer& layer) : layer_(layer) {}
  LayerContents(const LayerContents&) = delete;
  LayerContents& operator=(const LayerContents& other) { return *this = other.surface_; }
  LayerContents& operator=(std::shared_ptr<Surface> surface);

  operator const std::shared_ptr<Surface>&() const { return surface_; }
  explicit operator bool() const { return surface_ != nullptr; }
  Surface* get() const { return surface_.get(); }
  Surface* operator->() const { return surface_.get(); }
  friend bool operator==(const LayerContents& a, const std::shared_ptr<Surface>& b) { return a.surface_ == b; }

 private:
  Layer& layer_;
  std::shared_ptr<Surface> surface_;
};

class Layer : public std::enable_shared_from_this<Layer> {
 public:
  virtual ~Layer() = default;
  // A short name of the layer's class for inspection ("layer", "shapeLayer", "metalLayer").
  virtual std::string kind() const { return "layer"; }

  Rect bounds;
  Point position;
  Point anchorPoint{0.5, 0.5};
  Transform3D transform;
  // The rectangle the layer covers in its superlayer: its bounds turned by
  // the transform about the anchor point, placed at the position (the
  // enclosing rectangle when turned by other than quarter turns).
  Rect frame() const;
  // What the layer shows (see LayerContents).
  LayerContents contents{*this};

  std::optional<Color> backgroundColor;  // none: transparent
  std::optional<Color> borderColor;
  double borderWidth = 0;
  double cornerRadius = 0;
  double opacity = 1.0;
  bool isHidden = false;
  bool masksToBounds = false;
  std::string name;

  // Appends `layer` on top of the sublayers, taking it from its old superlayer.
  void addSublayer(const std::shared_ptr<Layer>& layer);
  void removeFromSuperlayer();
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  std::shared_ptr<Layer> superlayer() const { return superlayer_.lock(); }

 private:
  friend class LayerContents;
  friend class View;
  // Its contents changed: the view it backs (its own, or that of the layer
  // it is a sublayer of) shows the change.
  void contentsChanged() const;
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::weak_ptr<Layer> superlayer_;
  // The view this layer backs, set by the view and cleared when it lets go of it.
  View* hostView_ = nullptr;
};

// A layer that fills and strokes a path.
class ShapeLayer : public Layer {
 public:
  std::string kind() const override { return "shapeLayer"; }
  BezierPath path;
  std::optional<Color> fillColor = Color::black();
  std::optional<Color> strokeColor;
  double lineWidth = 1.0;
};

// A layer that a Metal device renders into; it holds how it is set up and
// counts the frames presented into it.
class MetalLayer : public Layer {
 public:
  std::string kind() const override { return "metalLayer"; }
  std::string pixelFormat = "bgra8Unorm";
  std::string colorspace;  // a colour-space name; empty: the display's
  std::string backgroundColorspace;  // the space the background colour is given in; empty: device RGB
  bool wantsExtendedDynamicRangeContent = false;
  bool isOpaque = true;
  bool framebufferOnly = true;
  Size drawableSize;
  std::optional<Color> clearColor;  // the colour of the last frame presented
  int framesPresented = 0;
  // Presents one frame cleared to `color`.
  void present(Color color) {
    clearColor = color;
    ++framesPresented;
  }
};

}  // namespace platform
