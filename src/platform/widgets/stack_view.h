// AppKit stack-view stand-in (NSStackView): arranged subviews in a row or a
// column with spacing, alignment, distribution and edge insets. Laying out
// places the arranged views one after another at their own sizes.
#pragma once

#include <memory>
#include <vector>

#include "platform/widgets/layout_constraint.h"
#include "platform/widgets/view.h"

namespace platform {

enum class UserInterfaceOrientation { horizontal, vertical };
enum class StackDistribution { gravityAreas, fill, fillEqually, fillProportionally, equalSpacing, equalCentering };

struct EdgeInsets {
  double top = 0, left = 0, bottom = 0, right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

class StackView : public View {
 public:
  using View::View;
  std::string kind() const override { return "stackView"; }

  static std::shared_ptr<StackView> withViews(const std::vector<std::shared_ptr<View>>& views);

  UserInterfaceOrientation orientation = UserInterfaceOrientation::horizontal;
  double spacing = 8;
  LayoutAnchor alignment = LayoutAnchor::centerY;
  StackDistribution distribution = StackDistribution::gravityAreas;
  EdgeInsets edgeInsets;
  bool detachesHiddenViews = true;

  void addArrangedSubview(const std::shared_ptr<View>& view);
  void insertArrangedSubview(const std::shared_ptr<View>& view, std::size_t index);
  void removeArrangedSubview(const std::shared_ptr<View>& view);
  std::vector<std::shared_ptr<View>> arrangedSubviews() const;

  // Places the arranged views along the orientation (hidden ones skipped),
  // from the leading edge (left, or top), centred across.
  void layoutSubtreeIfNeeded() override;

 private:
  std::vector<std::weak_ptr<View>> arranged_;
};

}  // namespace platform
