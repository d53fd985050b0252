// Auto Layout stand-in (NSLayoutConstraint): constraints are recorded as the
// system makes them (anchor, relation, target and its anchor, multiplier,
// constant); the kit does not solve them.
#pragma once

#include <memory>

namespace platform {

class View;

enum class LayoutAnchor { none, left, right, top, bottom, leading, trailing, width, height, centerX, centerY, firstBaseline, lastBaseline };
enum class LayoutRelation { lessThanOrEqual = -1, equal = 0, greaterThanOrEqual = 1 };

const char* layoutAnchorText(LayoutAnchor anchor);

struct LayoutConstraint {
  LayoutAnchor anchor = LayoutAnchor::none;
  LayoutRelation relation = LayoutRelation::equal;
  std::weak_ptr<View> target;  // none: a constant constraint (width = 773)
  LayoutAnchor targetAnchor = LayoutAnchor::none;
  double multiplier = 1.0;
  double constant = 0;
  bool isActive = true;
};

}  // namespace platform
