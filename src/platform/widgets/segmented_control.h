// AppKit segmented-control stand-in (NSSegmentedControl): a row of segments,
// each with a label and an optional image, of which one is selected (select
// one mode). Clicking a segment selects it and sends the control's action.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/control.h"
#include "platform/widgets/image.h"

namespace platform {

class SegmentedControl : public Control {
 public:
  using Control::Control;
  std::string kind() const override { return "segmentedControl"; }

  struct Segment {
    std::string label;
    std::optional<Image> image;
    // What the owner names the segment by (a pane identifier, ...).
    std::string identifier;
  };

  void setSegments(std::vector<Segment> segments);
  const std::vector<Segment>& segments() const { return segments_; }
  std::size_t segmentCount() const { return segments_.size(); }

  // -1 when none is selected.
  int selectedSegment() const { return selected_; }
  // Selects by index (out of range: none), without sending the action.
  void setSelectedSegment(int index);
  // The index of the segment with this identifier, else with this label; -1 when none.
  int indexOfSegment(const std::string& identifierOrLabel) const;

  // The person clicks segment `index`: it is selected and the action sent.
  // False when the control is disabled or there is no such segment.
  bool clickSegment(int index);

 private:
  std::vector<Segment> segments_;
  int selected_ = -1;
};

}  // namespace platform
