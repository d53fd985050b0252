/*
 * Holds the segments and a selected index that is either in range or -1; a click sets the index
 * before sending the action, so the target reads the new selection.
 */
#include "platform/widgets/segmented_control.h"

namespace platform {

void SegmentedControl::setSegments(std::vector<Segment> segments) {
  segments_ = std::move(segments);
  // Shrinking the list below the selection clears it instead of leaving an index past the end.
  if (selected_ >= static_cast<int>(segments_.size())) selected_ = -1;
}

void SegmentedControl::setSelectedSegment(int index) {
  selected_ = index >= 0 && index < static_cast<int>(segments_.size()) ? index : -1;
}

int SegmentedControl::indexOfSegment(const std::string& identifierOrLabel) const {
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i].identifier == identifierOrLabel) return static_cast<int>(i);
  for (std::size_t i = 0; i < segments_.size(); ++i)
    if (segments_[i].label == identifierOrLabel) return static_cast<int>(i);
  return -1;
}

bool SegmentedControl::clickSegment(int index) {
  if (!isEnabled || index < 0 || index >= static_cast<int>(segments_.size())) return false;
  // When a shared_ptr owns the control, this keeps it alive through an action that drops its other
  // owners.
  auto keep = weak_from_this().lock();
  selected_ = index;
  sendAction();
  return true;
}

}  // namespace platform
