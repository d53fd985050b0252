/*
 * Runs a settings window: the constructor drops null panes, makes the window and builds a switcher
 * of toolbar buttons or one segmented control. show, a switcher click and a constraint change all
 * end in displayPane, which sizes the window to the pane plus the switcher, swaps in the pane's
 * view, records selected_ and calls markSelected. markSelected marks the shown pane in the
 * switcher and aims its controls back at this controller, whose actionTable takes their clicks.
 */
#include "platform/widgets/settings_window.h"

#include <algorithm>

#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/window.h"

namespace platform {
namespace {

constexpr char kToolbarItemAction[] = "toolbarItemClicked:";
constexpr char kSegmentAction[] = "segmentClicked:";

// The size a pane asks for: its constant width and height constraints (as
// Auto Layout would resolve them), else its frame.
Size paneSize(const View& view) {
  const Size frame = view.frame().size;
  // E.g. a width constraint of 400 and no height constraint on a 300x250 frame gives 400x250.
  return {view.constantConstraint(LayoutAnchor::width).value_or(frame.width),
          view.constantConstraint(LayoutAnchor::height).value_or(frame.height)};
}

}  // namespace

SettingsWindowController::SettingsWindowController(std::vector<std::shared_ptr<SettingsPane>> panes,
                                                   SettingsWindowStyle style, PaneSwitchAnimation animation,
                                                   SinglePaneToolbar singlePaneToolbar)
    : panes_(std::move(panes)), style_(style), animation_(animation), singlePaneToolbar_(singlePaneToolbar) {
  // Null panes go first, so every later panes_[i] can be dereferenced without a check and the
  // switcher is built from the filtered list.
  panes_.erase(std::remove(panes_.begin(), panes_.end(), nullptr), panes_.end());
  // Listed from now on, held open only once it is first shown.
  auto window = std::make_shared<Window>(makeRect(0, 0, 480, 270),
                                         WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable);
  window->isReleasedWhenClosed = false;
  setWindow(window);
  buildToolbar();
}

const Responder::ActionTable& SettingsWindowController::actionTable() const {
  // Only these two entries: the base class's actions are not merged in with extendTable.
  static const ActionTable table = {
      {kToolbarItemAction, handler(&SettingsWindowController::toolbarItemClicked)},
      {kSegmentAction, handler(&SettingsWindowController::segmentClicked)},
  };
  return table;
}

std::optional<std::string> SettingsWindowController::selectedPaneIdentifier() const {
  if (!selected_) return std::nullopt;
  // selected_ is set only by displayPane, to an index it has just shown, and panes_ never changes
  // after construction, so the index is in range.
  return panes_[*selected_]->paneIdentifier();
}

std::optional<std::size_t> SettingsWindowController::indexOf(const std::string& identifierOrTitle) const {
  // Identifiers are searched across all panes before any title, so a pane whose identifier is
  // "Advanced" wins over another pane titled "Advanced".
  for (std::size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i]->paneIdentifier() == identifierOrTitle) return i;
  for (std::size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i]->paneTitle() == identifierOrTitle) return i;
  return std::nullopt;
}

double SettingsWindowController::toolbarHeight() const {
  if (panes_.size() <= 1 && hidesToolbarForSinglePane()) return 0;
  return style_ == SettingsWindowStyle::toolbarItems ? kToolbarItemsHeight : kSegmentedControlHeight;
}

void SettingsWindowController::buildToolbar() {
  toolbar_ = std::make_shared<View>(makeRect(0, 0, kToolbarItemWidth * static_cast<double>(panes_.size()),
                                             toolbarHeight()));
  toolbar_->identifier = "toolbar";
  toolbar_->setHidden(toolbarHeight() == 0);
  if (style_ == SettingsWindowStyle::toolbarItems) {
    double x = 0;
    for (auto& pane : panes_) {
      auto item = std::make_shared<Button>(makeRect(x, 0, kToolbarItemWidth, kToolbarItemsHeight));
      item->identifier = pane->paneIdentifier();
      item->title = pane->paneTitle();
      item->image = pane->toolbarItemIcon();
      item->imagePosition = ImagePosition::imageAbove;
      item->bezelStyle = BezelStyle::toolbar;
      item->buttonType = ButtonType::pushOnPushOff;
      item->isBordered = false;
      item->action = kToolbarItemAction;
      toolbar_->addSubview(item);
      x += kToolbarItemWidth;
    }
  } else {
    auto control = std::make_shared<SegmentedControl>(
        makeRect(0, (kSegmentedControlHeight - 24) / 2, kToolbarItemWidth * static_cast<double>(panes_.size()), 24));
    std::vector<SegmentedControl::Segment> segments;
    for (auto& pane : panes_) segments.push_back({pane->paneTitle(), pane->toolbarItemIcon(), pane->paneIdentifier()});
    control->setSegments(std::move(segments));
    control->identifier = "panes";
    control->action = kSegmentAction;
    toolbar_->addSubview(control);
  }
}

void SettingsWindowController::markSelected() {
  for (auto& view : toolbar_->subviews()) {
    if (auto control = objectAs<SegmentedControl>(view)) {
      control->setSelectedSegment(selected_ ? static_cast<int>(*selected_) : -1);
      // Targets are set here and not in the constructor, where weak_from_this is still empty
      // because no shared_ptr owns the object yet.
      control->target = weak_from_this();
    } else if (auto item = objectAs<Button>(view)) {
      const bool on = selected_ && item->identifier == panes_[*selected_]->paneIdentifier();
      item->state = on ? ControlState::on : ControlState::off;
      item->target = weak_from_this();
    }
  }
}

void SettingsWindowController::displayPane(std::size_t index) {
  auto& window = this->window();
  auto controller = panes_[index]->paneViewController();
  if (!window || !controller) return;
  auto view = controller->view();  // loads the pane on its first showing
  const Size pane = paneSize(*view);
  const double bar = toolbarHeight();
  // The window is at least as wide as the switcher: a 160-wide pane under a 216-wide bar gets 216.
  const double width = std::max(pane.width, toolbar_->frame().size.width);
  const bool visible = window->isVisible();

  // The window keeps its top edge as it takes the pane's size.
  const Rect old = window->frame();
  Rect frame = window->frameForContent(makeRect(0, 0, width, pane.height + bar));
  // Keeping the top edge: an old frame at y 100 with height 300 has maxY 400, so a new height of
  // 380 puts y at 20.
  frame.origin = {old.origin.x, old.maxY() - frame.size.height};
  // The first show never animates, since placed_ becomes true only after it runs.
  const bool animate = visible && placed_ && animation_ == PaneSwitchAnimation::yes;
  window->setFrame(frame, Redraw::yes, animate ? Animate::yes : Animate::no);

  auto content = window->contentView();
  if (shownPaneView_ && shownPaneView_ != view) shownPaneView_->removeFromSuperview();
  view->setFrame(makeRect(0, 0, pane.width, pane.height));
  if (view->superview() != content) content->addSubview(view);
  shownPaneView_ = view;
  // The bar starts at y = pane height and is centred across the window: (400 - 216) / 2 = 92 for a
  // 400-wide window.
  toolbar_->setFrame(makeRect((width - toolbar_->frame().size.width) / 2, pane.height, toolbar_->frame().size.width, bar));
  if (toolbar_->superview() != content) content->addSubview(toolbar_);

  selected_ = index;
  window->title = panes_[index]->paneTitle();
  markSelected();
}

void SettingsWindowController::show(const std::optional<std::string>& paneIdentifier) {
  if (panes_.empty() || !window()) return;
  // Without a matching identifier this reuses the last shown pane, or the first pane on the first
  // show; indexOf also accepts a title.
  std::size_t index = selected_.value_or(0);
  if (paneIdentifier)
    if (auto found = indexOf(*paneIdentifier)) index = *found;
  log_.push_back("show " + panes_[index]->paneIdentifier());
  displayPane(index);
  if (!placed_) {
    window()->center();
    placed_ = true;
  }
  showWindow();
  Application::shared()->activate();
}

bool SettingsWindowController::selectPane(const std::string& identifierOrTitle) {
  auto index = indexOf(identifierOrTitle);
  // Clicks before the first show, or while the window is hidden, do nothing and return false.
  if (!index || !window() || !window()->isVisible()) return false;
  log_.push_back("select " + panes_[*index]->paneIdentifier());
  displayPane(*index);
  return true;
}

void SettingsWindowController::windowConstraintsChanged() {
  // Runs displayPane again so the window takes the shown pane's new constraints; before the first
  // show there is nothing to resize.
  if (selected_) displayPane(*selected_);
}

void SettingsWindowController::toolbarItemClicked(Object* sender) {
  auto* item = objectAs<Button>(sender);
  if (item && item->identifier) selectPane(*item->identifier);
}

void SettingsWindowController::segmentClicked(Object* sender) {
  auto* control = objectAs<SegmentedControl>(sender);
  if (!control) return;
  // clickSegment sets the selection before sending the action, so this reads the clicked segment;
  // -1 means none and is ignored.
  const int index = control->selectedSegment();
  if (index >= 0) selectPane(control->segments()[static_cast<std::size_t>(index)].identifier);
}

}  // namespace platform
