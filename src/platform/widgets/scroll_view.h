// AppKit scroll-view stand-in (NSScrollView, NSClipView): a document view seen
// through a clip view; the visible rectangle is the clip view's bounds.
// Scrolling (programmatic or by the wheel) moves the bounds origin within the
// document and is recorded.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/widgets/control.h"
#include "platform/widgets/view.h"

namespace platform {

enum class ScrollerStyle { legacy, overlay };
enum class BorderType { noBorder, lineBorder, bezelBorder, grooveBorder };

class ClipView : public View {
 public:
  using View::View;
  std::string kind() const override { return "clipView"; }
};

class ScrollView : public View {
 public:
  explicit ScrollView(Rect frame = {});
  std::string kind() const override { return "scrollView"; }

  bool hasVerticalScroller = false;
  bool hasHorizontalScroller = false;
  ControlSize verticalScrollerControlSize = ControlSize::regular;
  bool autohidesScrollers = false;
  ScrollerStyle scrollerStyle = ScrollerStyle::overlay;
  BorderType borderType = BorderType::noBorder;
  bool drawsBackground = true;
  // The colour behind the document (none: the kit's default look).
  std::optional<Color> backgroundColor;

  const std::shared_ptr<ClipView>& contentView() const { return clip_; }
  std::shared_ptr<View> documentView() const { return document_; }
  void setDocumentView(std::shared_ptr<View> view);
  // The part of the document shown, in the document's coordinates.
  Rect documentVisibleRect() const;

  // Scrolls the clip view to show the document from `origin` (kept within the document).
  void scrollTo(Point origin);
  // Wheel scrolling moves by the deltas (y up scrolls towards the top).
  void scrollWheel(const WidgetEvent& event) override;
  // Every origin scrolled to, in order.
  const std::vector<Point>& scrollLog() const { return scrolls_; }

 private:
  void tile();
  std::shared_ptr<ClipView> clip_;
  std::shared_ptr<View> document_;
  std::vector<Point> scrolls_;
};

}  // namespace platform
