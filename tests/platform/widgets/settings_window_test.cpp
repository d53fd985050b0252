// The settings-window library: panes shown under a toolbar of items or a
// segmented control, the window sized to the pane, the pane shown last, the
// same window brought back after closing, and key events reaching the key window.
#include <gtest/gtest.h>

#include "platform/sim/input.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/segmented_control.h"
#include "platform/widgets/settings_window.h"
#include "platform/widgets/text_field.h"
#include "support/fresh_machine.h"
#include "support/recorded.h"

using namespace platform;

namespace {

// A settings pane that is its own view controller; its view is a blank view of the pane's size,
// loaded only when first asked for.
class Pane : public ViewController, public SettingsPane {
 public:
  Pane(std::string id, std::string title, Size size) : id_(std::move(id)), title_(std::move(title)), size_(size) {}
  std::string paneIdentifier() const override { return id_; }
  std::string paneTitle() const override { return title_; }
  std::optional<Image> toolbarItemIcon() const override { return Image::symbol("gear", title_); }
  // shared_from_this needs the pane to be owned by a shared_ptr, as the fixture's make_shared
  // ensures.
  std::shared_ptr<ViewController> paneViewController() override { return shared_from_this(); }

 protected:
  std::shared_ptr<View> loadView() override { return std::make_shared<View>(Rect{{0, 0}, size_}); }

 private:
  std::string id_, title_;
  Size size_;
};

class SettingsWindows : public orvane_test::FreshMachine {
 protected:
  // The two panes differ in size, so switching between them must resize the window.
  std::shared_ptr<Pane> first = std::make_shared<Pane>("One", "First", Size{400, 200});
  std::shared_ptr<Pane> second = std::make_shared<Pane>("Two", "Second", Size{500, 300});
  std::shared_ptr<SettingsWindowController> make(SettingsWindowStyle style,
                                                 std::vector<std::shared_ptr<SettingsPane>> panes = {}) {
    // With no panes given, the controller gets both fixture panes, first then second.
    if (panes.empty()) panes = {first, second};
    // Switching panes animates, and a toolbar with a single pane is hidden, which the single-pane
    // case relies on.
    return std::make_shared<SettingsWindowController>(panes, style, PaneSwitchAnimation::yes, SinglePaneToolbar::hidden);
  }
};

TEST_F(SettingsWindows, ToolbarItemsSwitchPanesAndTheWindowComesBackAtThePaneShownLast) {
  auto controller = make(SettingsWindowStyle::toolbarItems);
  auto window = controller->window();
  EXPECT_FALSE(window->isVisible());  // nothing on screen before the first show
  // Pane views load lazily; creating the controller loads neither.
  EXPECT_FALSE(first->isViewLoaded());

  controller->show();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->isKeyWindow());
  EXPECT_EQ(Application::shared()->activations(), 1);
  EXPECT_EQ(window->title, "First");
  EXPECT_TRUE(first->view()->isDescendantOf(*window->contentView()));
  EXPECT_FALSE(second->isViewLoaded());
  // The content height is the pane's height plus the toolbar row's.
  EXPECT_EQ(window->contentRect().size, (Size{400, 200 + SettingsWindowController::kToolbarItemsHeight}));

  // The person clicks the second toolbar item: the window keeps its top edge.
  const double top = window->frame().maxY();
  auto items = controller->toolbarView()->subviews();
  ASSERT_EQ(items.size(), 2u);
  objectAs<Button>(items[1])->performClick();
  EXPECT_EQ(window->title, "Second");
  EXPECT_EQ(objectAs<Button>(items[1])->state, ControlState::on);
  EXPECT_EQ(objectAs<Button>(items[0])->state, ControlState::off);
  EXPECT_EQ(window->contentRect().size, (Size{500, 300 + SettingsWindowController::kToolbarItemsHeight}));
  EXPECT_EQ(window->frame().maxY(), top);
  EXPECT_TRUE(window->lastFrameChangeAnimated());
  // The previous pane's view is taken out of the window, not only hidden.
  EXPECT_FALSE(first->view()->superview());

  const int number = window->windowNumber();
  window->performClose();
  EXPECT_TRUE(sim::openWindows().empty());
  // Selecting a pane needs a visible window; the call fails and the selection stays on Two.
  EXPECT_FALSE(controller->selectPane("One"));  // no clicks on a closed window
  controller->show();
  ASSERT_EQ(sim::openWindows().size(), 1u);
  // Showing again brings back the same window, as its unchanged window number shows, not a new
  // one.
  EXPECT_EQ(sim::openWindows()[0]->windowNumber(), number);
  EXPECT_EQ(window->title, "Second");
  controller->show("One");
  EXPECT_EQ(window->title, "First");
  // The first show picks the first pane and the click logs a select. The reopening shows the last
  // pane, Two, and the explicit show("One") follows.
  EXPECT_EQ(controller->callLog(), (std::vector<std::string>{"show One", "select Two", "show Two", "show One"}));
}

TEST_F(SettingsWindows, ASegmentedControlSwitchesPanesAndASinglePaneHidesTheToolbar) {
  auto controller = make(SettingsWindowStyle::segmentedControl);
  controller->show("Two");
  auto segmented = objectAs<SegmentedControl>(controller->toolbarView()->subviews().at(0));
  ASSERT_TRUE(segmented);
  // Showing by identifier also selects that pane's segment, index 1 for the second pane.
  EXPECT_EQ(segmented->selectedSegment(), 1);
  EXPECT_EQ(segmented->segments()[0].label, "First");
  EXPECT_EQ(segmented->segments()[0].image->name, "gear");
  EXPECT_TRUE(segmented->clickSegment(0));
  EXPECT_EQ(controller->selectedPaneIdentifier(), "One");
  // Clicking segment 0 resizes to the first pane's 200 plus the segmented control's row.
  EXPECT_EQ(controller->window()->contentRect().size.height, 200 + SettingsWindowController::kSegmentedControlHeight);

  auto single = make(SettingsWindowStyle::toolbarItems, {first});
  single->show();
  EXPECT_TRUE(single->toolbarView()->isHidden());
  // With its toolbar hidden, a single pane's window is exactly the pane's size.
  EXPECT_EQ(single->window()->contentRect().size, (Size{400, 200}));
}

TEST_F(SettingsWindows, AKeyTheAppDoesNotTakeGoesToTheKeyWindow) {
  auto window = Window::create(Rect::make(0, 0, 300, 100), WindowStyle::titled);
  auto field = TextField::textFieldWithString("");
  int sent = 0;
  field->onAction = [&](Control&) { ++sent; };
  window->contentView()->addSubview(field);
  window->makeKeyAndOrderFront();
  ASSERT_TRUE(window->makeFirstResponder(field.get()));
  sim::pressKey(*sim::keyCodeForName("Return"));
  // Delivery runs on the next turn of the clock, so the action would not have run before this
  // advance.
  advance(0);
  EXPECT_EQ(sent, 1);  // Return ended the editing
  // The delivery record shows the application saw the key before it reached the field in the key
  // window.
  EXPECT_TRUE(orvane_test::lastRecorded(sim::eventDeliveries(), "the event deliveries").reachedApplication);
}

}  // namespace
