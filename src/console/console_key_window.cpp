#include "console/console_key_window.h"

#include <vector>

#include "console/console_text.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/button.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/stack_view.h"
#include "platform/widgets/text_field.h"

namespace orvane::console {
namespace {


void collect(const std::shared_ptr<platform::View>& view, std::vector<std::shared_ptr<platform::Control>>& out) {
  if (!view) return;
  if (auto control = std::dynamic_pointer_cast<platform::Control>(view)) out.push_back(control);
  for (auto& sub : view->subviews()) collect(sub, out);
}

// The labels beside `control` in the stack view that holds it directly (an
// image button over its title).
std::vector<std::string> stackLabels(const platform::Control& control) {
  std::vector<std::string> labels;
  auto stack = std::dynamic_pointer_cast<platform::StackView>(control.superview());
  if (!stack) return labels;
  for (auto& view : stack->arrangedSubviews())
    if (auto label = std::dynamic_pointer_cast<platform::TextField>(view); label && !label->isEditable)
      labels.push_back(label->stringValue);
  return labels;
}

// The labels of the grid row that holds `control` (its own cell's excepted),
// or of its stack view.
std::vector<std::string> rowLabels(const platform::Control& control) {
  auto cellView = std::const_pointer_cast<platform::View>(control.shared_from_this());
  std::shared_ptr<platform::GridView> grid;
  while (cellView) {
    auto parent = cellView->superview();
    if ((grid = std::dynamic_pointer_cast<platform::GridView>(parent))) break;
    cellView = parent;
  }
  std::vector<std::string> labels;
  if (!grid) return stackLabels(control);
  auto cell = grid->cellFor(cellView);
  if (!cell) return labels;
  for (std::size_t c = 0; c < grid->numberOfColumns(); ++c) {
    auto other = grid->cell(c, cell->row);
    if (!other || other->headOfMergedCell() != other || other == cell->headOfMergedCell()) continue;
    if (auto label = std::dynamic_pointer_cast<platform::TextField>(other->contentView); label && !label->isEditable)
      labels.push_back(label->stringValue);
  }
  return labels;
}

bool sameEffect(const platform::Control& a, const platform::Control& b) {
  return a.identifier == b.identifier && a.action == b.action && a.tag == b.tag && a.target.lock() == b.target.lock();
}

}  // namespace

std::shared_ptr<platform::Control> findInWindow(const platform::Window& window, const std::string& name,
                                      const std::function<bool(const platform::Control&)>& isKind, std::string& why) {
  std::vector<std::shared_ptr<platform::Control>> all;
  collect(window.contentView(), all);
  const std::vector<std::function<bool(const platform::Control&)>> ways = {
      [&](const platform::Control& c) { return c.identifier == name; },
      [&](const platform::Control& c) {
        auto* button = dynamic_cast<const platform::Button*>(&c);
        return button && !button->title.empty() && button->title == name;
      },
      [&](const platform::Control& c) {
        // A control inside another (a recorder's clear button) is named by its own identifier only.
        if (std::dynamic_pointer_cast<platform::Control>(c.superview())) return false;
        for (auto& label : rowLabels(c))
          if (label == name) return true;
        return false;
      },
      [&](const platform::Control& c) { return c.action && *c.action == name; },
      [&](const platform::Control& c) {
        auto* button = dynamic_cast<const platform::Button*>(&c);
        return button && button->image && button->image->name == name;
      },
  };
  for (auto& names : ways) {
    std::vector<std::shared_ptr<platform::Control>> found;
    for (auto& control : all) {
      if (!isKind(*control) || !names(*control)) continue;
      bool repeated = false;
      for (auto& earlier : found) repeated = repeated || sameEffect(*earlier, *control);
      if (!repeated) found.push_back(control);
    }
    if (found.size() == 1) return found.front();
    if (found.size() > 1) {
      why = quotedText(name) + " names " + std::to_string(found.size()) + " controls of the key window:";
      for (auto& control : found)
        why += " [" + platform::sim::describeGridItem(*control).value_or(control->kind()) + "]";
      return nullptr;
    }
  }
  return nullptr;
}

}  // namespace orvane::console
