/*
 * Checks the simulated window and view layer that the settings tests run on. A closed window
 * leaves the open list but stays listed while a pointer still holds it, and an open window stays
 * listed with no holder until the machine restarts. A titled frame adds a title bar above its
 * content, a view finds its window through its superviews, and a storyboard makes controllers only
 * for scenes registered under its name. Each test starts from the FreshMachine fixture, so the
 * simulator's window list begins empty.
 */
#include <gtest/gtest.h>

#include "platform/sim/widgets.h"
#include "platform/widgets/storyboard.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

// Adds nothing to FreshMachine; each test relies on it for an empty simulated machine.
class Windows : public orvane_test::FreshMachine {};

TEST_F(Windows, OverlayWindowIsListedUntilClosed) {
  auto w = Window::create(Rect::make(0, 0, 10, 1), WindowStyle::borderless);
  w->title = "Dimmer Overlay for Display 2";
  w->ignoresMouseEvents = true;
  w->backgroundColor = Color::clear();
  w->level = 2147483628;
  w->collectionBehavior = WindowCollectionBehavior::canJoinAllSpaces | WindowCollectionBehavior::stationary |
                          WindowCollectionBehavior::ignoresCycle;
  w->orderFrontRegardless();
  // The frame is set after ordering front. The window is borderless, so the content view must
  // follow the new frame size exactly.
  w->setFrame(Rect::make(1920, 0, 2560, 1440), Redraw::yes);
  w->contentView()->setWantsLayer(true);
  w->contentView()->setAlphaValue(0.75);
  w->contentView()->layer()->backgroundColor = Color::black();

  // Pins the numeric value of the three combined behaviour flags, so a change to any flag's bit
  // shows here.
  EXPECT_EQ(w->collectionBehavior, 81u);
  auto open = sim::openWindows();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0]->isVisible());
  EXPECT_EQ(open[0]->frame(), Rect::make(1920, 0, 2560, 1440));
  EXPECT_EQ(open[0]->contentView()->frame().size, (Size{2560, 1440}));
  EXPECT_DOUBLE_EQ(open[0]->contentView()->alphaValue(), 0.75);
  EXPECT_EQ(open[0]->contentView()->layer()->backgroundColor, Color::black());
  EXPECT_EQ(open[0]->displayCount(), 1);

  w->close();
  w->orderFrontRegardless();  // a closed window stays closed
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(sim::openWindows().empty());
  EXPECT_EQ(sim::windowsTitled("Dimmer Overlay for Display 2").size(), 1u);  // still held here
  // The test's own list and w both hold the window. Only when both are released does the simulator
  // drop it from windows().
  open.clear();
  w.reset();
  EXPECT_TRUE(sim::windows().empty());
}

TEST_F(Windows, WindowsNobodyHoldsStayOpenUntilAFreshMachine) {
  // The temporary pointer is dropped at once, yet the window stays listed, because it was never
  // closed.
  Window::create(Rect::make(0, 0, 1, 1), WindowStyle::borderless)->title = "Color Enforcer Window";
  EXPECT_EQ(sim::windowsTitled("Color Enforcer Window").size(), 1u);
  // Only a restart of the machine clears windows that are still open.
  startMachine();
  EXPECT_TRUE(sim::windows().empty());
}

TEST_F(Windows, TitledFrameHoldsTheTitleBarAndContent) {
  auto w = Window::create(Rect::make(100, 100, 720, 405), WindowStyle::titled | WindowStyle::resizable);
  // A titled style grows the frame by kTitleBarHeight and makes the given rect the content rect:
  // content 405 high gives a frame 405 + kTitleBarHeight high.
  EXPECT_EQ(w->frame(), Rect::make(100, 100, 720, 405 + Window::kTitleBarHeight));
  EXPECT_EQ(w->contentRect(), Rect::make(100, 100, 720, 405));
  // The title bar sits above the content, so frame and content share their origin and move
  // together.
  w->setFrameOrigin({0, 0});
  EXPECT_EQ(w->contentRect().origin, (Point{0, 0}));
  // Going borderless drops the title bar from the frame.
  w->setStyleMask(WindowStyle::borderless);  // the content keeps its size
  EXPECT_EQ(w->frame().size, (Size{720, 405}));
  // Alpha above 1 is clamped to 1.0.
  w->setAlphaValue(1.5);
  EXPECT_EQ(w->alphaValue(), 1.0);
}

TEST_F(Windows, ViewTreeKeepsOneSuperviewAndFindsItsWindow) {
  auto w = Window::create(Rect::make(0, 0, 200, 100), WindowStyle::borderless);
  auto a = std::make_shared<View>(Rect::make(0, 0, 50, 50));
  auto b = std::make_shared<View>();
  auto child = std::make_shared<View>();
  w->contentView()->addSubview(a);
  a->addSubview(child);
  // A view finds its window by walking up its superviews, and its next responder is its superview.
  EXPECT_EQ(child->window(), w.get());
  EXPECT_EQ(child->nextResponder(), a.get());
  b->addSubview(child);  // moves it
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(child->superview(), b);
  // b is in no window, so the moved child has none either.
  EXPECT_EQ(child->window(), nullptr);
  child->removeFromSuperview();
  EXPECT_TRUE(b->subviews().empty());
  EXPECT_EQ(child->superview(), nullptr);
}

class Scene : public ViewController {
 protected:
  // The view is built lazily; the 500x300 size lets the storyboard test tell this view apart.
  std::shared_ptr<View> loadView() override { return std::make_shared<View>(Rect::make(0, 0, 500, 300)); }
};

TEST_F(Windows, StoryboardGivesOnlyRegisteredScenes) {
  auto main = Storyboard::named("Main");
  // Before registration, the named storyboard gives nullptr, not a controller.
  EXPECT_EQ(main->instantiateController("general"), nullptr);
  // Registration is keyed by storyboard name, so the Main handle fetched earlier sees the new
  // scene.
  Storyboard::registerScene("Main", "general", [] { return std::make_shared<Scene>(); });
  auto pane = main->instantiateController("general");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->identifier, "general");
  // The controller is made without its view; the first call to view() loads it.
  EXPECT_FALSE(pane->isViewLoaded());
  EXPECT_EQ(pane->view()->frame().size, (Size{500, 300}));
  // Only the registered name and identifier pair yields a controller; another identifier or
  // storyboard gives nullptr.
  EXPECT_EQ(main->instantiateController("about"), nullptr);
  EXPECT_EQ(Storyboard::named("Other")->instantiateController("general"), nullptr);
}

}  // namespace
