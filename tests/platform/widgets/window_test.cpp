/*
 * Drives windows and panels through the simulated window server, starting each test on a fresh
 * machine. The tests create windows, change their frames, style bits, delegates and content
 * controllers, and then compare the result with what sim reports: open windows, titles, panels
 * shown and presses on title-bar buttons. Scene, CountingScene, Listener and OrdersOut are small
 * helpers that supply a sized root view, count loads, record delegate calls in order and refuse a
 * close.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/core/paths.h"
#include "platform/sim/widgets.h"
#include "platform/defaults/user_defaults.h"
#include "platform/graphics/screens.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/file_panel.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/storyboard.h"
#include "platform/widgets/window.h"
#include "support/fresh_machine.h"

using namespace platform;

namespace {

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
  w->setFrame(Rect::make(1920, 0, 2560, 1440), Redraw::yes);
  w->contentView()->setWantsLayer(true);
  w->contentView()->setAlphaValue(0.75);
  w->contentView()->layer()->backgroundColor = Color::black();

  // The three behaviour flags, OR'd together, give the raw mask 81.
  EXPECT_EQ(w->collectionBehavior, 81u);
  auto open = sim::openWindows();
  ASSERT_EQ(open.size(), 1u);
  EXPECT_TRUE(open[0]->isVisible());
  EXPECT_EQ(open[0]->frame(), Rect::make(1920, 0, 2560, 1440));
  // A borderless window has no title bar, so its content view takes the whole 2560 x 1440 frame.
  EXPECT_EQ(open[0]->contentView()->frame().size, (Size{2560, 1440}));
  EXPECT_DOUBLE_EQ(open[0]->contentView()->alphaValue(), 0.75);
  EXPECT_EQ(open[0]->contentView()->layer()->backgroundColor, Color::black());
  EXPECT_EQ(open[0]->displayCount(), 1);

  w->close();
  // Ordering a window front after it has closed does not show it again.
  w->orderFrontRegardless();  // a closed window stays closed
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(sim::openWindows().empty());
  // The title lookup still finds the closed window while w and open hold it. Once both references
  // are released, the window leaves sim::windows.
  EXPECT_EQ(sim::windowsTitled("Dimmer Overlay for Display 2").size(), 1u);  // still held here
  open.clear();
  w.reset();
  EXPECT_TRUE(sim::windows().empty());
}

TEST_F(Windows, WindowsNobodyHoldsStayOpenUntilAFreshMachine) {
  // The temporary window is dropped at once, yet it stays listed; only startMachine clears it.
  Window::create(Rect::make(0, 0, 1, 1), WindowStyle::borderless)->title = "Color Enforcer Window";
  EXPECT_EQ(sim::windowsTitled("Color Enforcer Window").size(), 1u);
  startMachine();
  EXPECT_TRUE(sim::windows().empty());
}

TEST_F(Windows, TitledFrameHoldsTheTitleBarAndContent) {
  auto w = Window::create(Rect::make(100, 100, 720, 405), WindowStyle::titled | WindowStyle::resizable);
  // For a titled window, the rect passed in is the content rect, and the frame grows by the title
  // bar's height.
  EXPECT_EQ(w->frame(), Rect::make(100, 100, 720, 405 + Window::kTitleBarHeight));
  EXPECT_EQ(w->contentRect(), Rect::make(100, 100, 720, 405));
  w->setFrameOrigin({0, 0});
  EXPECT_EQ(w->contentRect().origin, (Point{0, 0}));
  // Any frame's content, without moving the window.
  EXPECT_EQ(w->contentRectForFrame(Rect::make(10, 20, 400, 300)), Rect::make(10, 20, 400, 300 - Window::kTitleBarHeight));
  // Changing the style mask keeps the content size, so with no title bar the frame shrinks to 720
  // x 405.
  w->setStyleMask(WindowStyle::borderless);  // the content keeps its size
  EXPECT_EQ(w->frame().size, (Size{720, 405}));
  EXPECT_EQ(w->contentRectForFrame(Rect::make(10, 20, 400, 300)), Rect::make(10, 20, 400, 300));
  // Alpha is clamped to at most 1.0.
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
  EXPECT_EQ(child->window(), w.get());
  EXPECT_EQ(child->nextResponder(), a.get());
  // A view has at most one superview, so adding it to b takes it out of a. Because b is in no
  // window, the child loses its window.
  b->addSubview(child);  // moves it
  EXPECT_TRUE(a->subviews().empty());
  EXPECT_EQ(child->superview(), b);
  EXPECT_EQ(child->window(), nullptr);
  child->removeFromSuperview();
  EXPECT_TRUE(b->subviews().empty());
  EXPECT_EQ(child->superview(), nullptr);
}

// Gives a 500 x 300 root view. Later tests check this size when a scene becomes a window's
// content.
class Scene : public ViewController {
 protected:
  std::shared_ptr<View> loadView() override { return std::make_shared<View>(Rect::make(0, 0, 500, 300)); }
};

TEST_F(Windows, StoryboardGivesOnlyRegisteredScenes) {
  // This storyboard is fetched before the scene is registered, yet it finds the scene afterwards.
  // Scenes are looked up by storyboard name and identifier when a controller is instantiated.
  auto main = Storyboard::named("Main");
  EXPECT_EQ(main->instantiateController("general"), nullptr);
  Storyboard::registerScene("Main", "general", [] { return std::make_shared<Scene>(); });
  auto pane = main->instantiateController("general");
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->identifier, "general");
  // The view loads lazily, on the first call to view().
  EXPECT_FALSE(pane->isViewLoaded());
  EXPECT_EQ(pane->view()->frame().size, (Size{500, 300}));
  EXPECT_EQ(main->instantiateController("about"), nullptr);
  EXPECT_EQ(Storyboard::named("Other")->instantiateController("general"), nullptr);
}

// Records delegate callbacks in the order they arrive. allowClose is the answer to
// windowShouldClose.
class Listener : public WindowDelegate {
 public:
  std::vector<std::string> calls;
  bool allowClose = false;
  void windowDidResize(Window&) override { calls.push_back("resize"); }
  void windowDidMove(Window&) override { calls.push_back("move"); }
  bool windowShouldClose(Window&) override {
    calls.push_back("shouldClose");
    return allowClose;
  }
  void windowWillClose(Window&) override { calls.push_back("willClose"); }
};

// Counts viewDidLoad calls, to show that setting the same content controller twice loads its view
// once.
class CountingScene : public Scene {
 public:
  int loads = 0;

 protected:
  void viewDidLoad() override { ++loads; }
};

TEST_F(Windows, EveryWindowClassIsListedFromItsConstruction) {
  auto panel = std::make_shared<Panel>(Rect::make(0, 0, 100, 50), WindowStyle::titled);
  panel->title = "Panel";
  // A floating panel's level becomes WindowLevel::floating.
  panel->setFloatingPanel(true);
  auto made = Panel::create(Rect::make(0, 0, 10, 10), WindowStyle::borderless);
  auto all = sim::windows();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->kind(), "panel");
  EXPECT_EQ(all[0]->level, WindowLevel::floating);
  EXPECT_LT(WindowLevel::screenSaver, shieldingWindowLevel());
  // Drops these references so that only panel and made hold the windows.
  all.clear();
  // The window server holds a window from the time it is shown until it closes.
  std::weak_ptr<Window> weak = panel;
  // Once shown, the panel is kept alive by the window server even after the last reference here
  // goes. Closing it releases the panel.
  panel->orderFront();
  panel.reset();
  EXPECT_FALSE(weak.expired());
  weak.lock()->close();
  EXPECT_TRUE(weak.expired());
}

TEST_F(Windows, DelegateHearsMovesAndResizesAndMayRefuseToClose) {
  auto w = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled | WindowStyle::closable);
  auto listener = std::make_shared<Listener>();
  w->setDelegate(listener);
  w->setFrameOrigin({10, 10});
  // The origin change alone reports a move. The width change from 300 to 400 reports a resize. The
  // height 228 is the 200 of content plus the title bar.
  w->setFrame(Rect::make(10, 10, 400, 228), Redraw::no, Animate::yes);
  EXPECT_TRUE(w->lastFrameChangeAnimated());
  // The first press asks windowShouldClose, which returns false, so the window stays open. The
  // second press, now allowed, is followed by windowWillClose. The call log shows both
  // performClose attempts.
  EXPECT_FALSE(sim::pressCloseButton(*w));
  listener->allowClose = true;
  EXPECT_TRUE(sim::pressCloseButton(*w));
  EXPECT_TRUE(w->isClosed());
  EXPECT_EQ(listener->calls, (std::vector<std::string>{"move", "resize", "shouldClose", "shouldClose", "willClose"}));
  EXPECT_EQ(w->callLog(), (std::vector<std::string>{"setFrame 10 10 300 228", "setFrame 10 10 400 228 animate",
                                                    "performClose", "performClose", "close"}));
  // A window without a close button ignores the press.
  auto plain = Window::create(Rect::make(0, 0, 10, 10), WindowStyle::titled);
  EXPECT_FALSE(sim::pressCloseButton(*plain));
  EXPECT_FALSE(plain->isClosed());
}

// A stream window's delegate: the close button only orders the window out.
class OrdersOut : public WindowDelegate {
 public:
  // Hides the window and refuses the close, so pressing the button reports false and the window
  // stays open.
  bool windowShouldClose(Window& window) override {
    window.orderOut();
    return false;
  }
};

TEST_F(Windows, TheTitleBarButtonsDoWhatThePersonsMouseDoes) {
  // Loads a machine description so that mainScreen has a screen to return.
  bootMachineFile("laptop_alone.json");
  const auto screen = mainScreen();
  ASSERT_TRUE(screen);
  const std::uint64_t all =
      WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable | WindowStyle::resizable;
  auto w = Window::create(Rect::make(100, 100, 300, 200), all);
  w->makeKeyAndOrderFront();
  const Rect frame = w->frame();

  // Zoom fills the screen's visible frame and gives the frame back.
  ASSERT_TRUE(sim::pressTitleBarButton(*w, WindowButton::zoom));
  // Zooming fills the visible frame. The next zoom restores the frame saved in frame.
  EXPECT_TRUE(w->isZoomed());
  EXPECT_EQ(w->frame(), screen->visibleFrame);
  ASSERT_TRUE(sim::pressTitleBarButton(*w, WindowButton::zoom));
  EXPECT_EQ(w->frame(), frame);
  // A window that can go full screen goes there (and back) instead.
  w->collectionBehavior = WindowCollectionBehavior::fullScreenPrimary;
  ASSERT_TRUE(sim::pressTitleBarButton(*w, WindowButton::zoom));
  EXPECT_TRUE(w->isFullScreen());
  EXPECT_EQ(w->frame(), screen->frame);
  ASSERT_TRUE(sim::pressTitleBarButton(*w, WindowButton::zoom));
  EXPECT_FALSE(w->isFullScreen());
  EXPECT_EQ(w->frame(), frame);

  // Minimise puts the window in the Dock: not visible, not key, still open.
  ASSERT_TRUE(sim::pressTitleBarButton(*w, WindowButton::miniaturize));
  EXPECT_TRUE(w->isMiniaturized());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isKeyWindow());
  EXPECT_FALSE(w->isClosed());

  // Close gives the delegate its say: this one only orders the window out.
  w->deminiaturize();
  auto delegate = std::make_shared<OrdersOut>();
  w->setDelegate(delegate);
  // OrdersOut returns false, so the press fails, but it has already ordered the window out. With
  // the delegate removed, the close goes through.
  EXPECT_FALSE(sim::pressCloseButton(*w));
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(w->isClosed());
  w->setDelegate(nullptr);
  EXPECT_TRUE(sim::pressCloseButton(*w));
  EXPECT_TRUE(w->isClosed());

  // Buttons the style has no bit for are there but disabled; a window
  // without a title bar has none.
  auto fixed = Window::create(Rect::make(0, 0, 100, 100), WindowStyle::titled);
  fixed->orderFront();
  for (auto which : {WindowButton::close, WindowButton::miniaturize, WindowButton::zoom}) {
    auto button = fixed->standardWindowButton(which);
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled);
    EXPECT_FALSE(sim::pressTitleBarButton(*fixed, which));
  }
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_FALSE(fixed->isZoomed());
  // The closable bit alone gives no title bar, so there is no close button to press.
  auto borderless = Window::create(Rect::make(0, 0, 100, 100), WindowStyle::closable);
  EXPECT_FALSE(borderless->standardWindowButton(WindowButton::close));
  EXPECT_FALSE(sim::pressCloseButton(*borderless));
  EXPECT_FALSE(borderless->isClosed());
}

// A full-screen window stays on its screen: its minimise button is disabled
// and every way of asking it to minimise (the button, the action a menu
// sends, the call an app makes) leaves it visible, key and full screen; back
// out of full screen, it minimises again.
TEST_F(Windows, AFullScreenWindowCannotBeMinimised) {
  bootMachineFile("laptop_alone.json");
  const auto screen = mainScreen();
  ASSERT_TRUE(screen);
  auto w = Window::create(Rect::make(100, 100, 300, 200),
                          WindowStyle::titled | WindowStyle::closable | WindowStyle::miniaturizable |
                              WindowStyle::resizable);
  w->collectionBehavior = WindowCollectionBehavior::fullScreenPrimary;
  w->makeKeyAndOrderFront();
  w->toggleFullScreen();
  ASSERT_TRUE(w->isFullScreen());
  // Zoom stays enabled because it is the way out of full screen. Minimise is disabled while in
  // full screen.
  EXPECT_FALSE(w->standardWindowButton(WindowButton::miniaturize)->isEnabled);
  EXPECT_TRUE(w->standardWindowButton(WindowButton::zoom)->isEnabled) << "the way out of full screen";
  // All three ways of asking to minimise: the button press returns false, the menu action reports
  // true because it was handled, and the direct call returns nothing. Every one leaves the window
  // visible, key and full screen.
  const std::function<void()> asks[] = {
      [&] { EXPECT_FALSE(sim::pressTitleBarButton(*w, WindowButton::miniaturize)); },
      [&] { EXPECT_TRUE(Application::shared()->sendAction("performMiniaturize:", w, nullptr)); },
      [&] { w->miniaturize(); },
  };
  for (const auto& ask : asks) {
    ask();
    EXPECT_FALSE(w->isMiniaturized());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isKeyWindow());
    EXPECT_TRUE(w->isFullScreen());
    EXPECT_EQ(w->frame(), screen->frame);
  }

  // Leaving full screen enables minimise again.
  w->toggleFullScreen();
  EXPECT_TRUE(w->standardWindowButton(WindowButton::miniaturize)->isEnabled);
  ASSERT_TRUE(sim::pressTitleBarButton(*w, WindowButton::miniaturize));
  EXPECT_TRUE(w->isMiniaturized());
}

// Each title-bar button follows its own bit of the style: a window with only
// one of close and minimise offers that one alone, and the other's action,
// sent as a menu would send it, does nothing either.
TEST_F(Windows, EachTitleBarButtonFollowsItsOwnStyleBit) {
  bootMachineFile("laptop_alone.json");
  struct Case {
    const char* name;
    std::uint64_t style;
    bool close, minimise, zoom;
  };
  // Each case sets one button bit, and only that button is enabled.
  const Case cases[] = {
      {"close only", WindowStyle::titled | WindowStyle::closable, true, false, false},
      {"minimise only", WindowStyle::titled | WindowStyle::miniaturizable, false, true, false},
      {"zoom only", WindowStyle::titled | WindowStyle::resizable, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = Window::create(Rect::make(100, 100, 300, 200), c.style);
    w->makeKeyAndOrderFront();
    EXPECT_EQ(w->standardWindowButton(WindowButton::close)->isEnabled, c.close);
    EXPECT_EQ(w->standardWindowButton(WindowButton::miniaturize)->isEnabled, c.minimise);
    EXPECT_EQ(w->standardWindowButton(WindowButton::zoom)->isEnabled, c.zoom);

    // sendAction reports true in every case, but the window minimises only when it has the
    // miniaturizable bit.
    EXPECT_TRUE(Application::shared()->sendAction("performMiniaturize:", w, nullptr));
    EXPECT_EQ(w->isMiniaturized(), c.minimise);
    w->deminiaturize();
    EXPECT_EQ(sim::pressTitleBarButton(*w, WindowButton::miniaturize), c.minimise);
    EXPECT_EQ(w->isMiniaturized(), c.minimise);
    w->deminiaturize();
    // performClose closes only a closable window. Otherwise the window is closed directly, so it
    // does not stay open into the next case.
    EXPECT_TRUE(Application::shared()->sendAction("performClose:", w, nullptr));
    EXPECT_EQ(w->isClosed(), c.close);
    if (!c.close) {
      EXPECT_FALSE(sim::pressCloseButton(*w));
      EXPECT_FALSE(w->isClosed());
      w->close();
    }
  }
}

TEST_F(Windows, ContentViewControllerLoadsOnceAndSizesTheContent) {
  auto w = Window::create(Rect::make(0, 100, 100, 100), WindowStyle::titled);
  auto scene = std::make_shared<CountingScene>();
  w->setContentViewController(scene);
  // Setting the controller loads its view once and sizes the content to the scene's 500 x 300.
  // Setting the same controller again does not reload it.
  EXPECT_EQ(scene->loads, 1);
  EXPECT_EQ(w->contentRect().size, (Size{500, 300}));
  EXPECT_EQ(w->contentView(), scene->view());
  EXPECT_EQ(scene->view()->window(), w.get());
  w->setContentViewController(scene);
  EXPECT_EQ(scene->loads, 1);
  // Key state: titled windows can be key, borderless ones cannot.
  w->makeKeyAndOrderFront();
  EXPECT_TRUE(w->isKeyWindow());
  // A borderless window cannot become key, so w stays the key window. Closing the key window
  // leaves no key window.
  auto overlay = Window::create(Rect::make(0, 0, 10, 10), WindowStyle::borderless);
  overlay->makeKeyAndOrderFront();
  EXPECT_EQ(Application::shared()->keyWindow(), w);
  w->close();
  EXPECT_EQ(Application::shared()->keyWindow(), nullptr);
}

TEST_F(Windows, AutosavedFrameComesBackInANewWindow) {
  {
    auto w = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled);
    w->setFrameAutosaveName("Settings");
    w->setFrameOrigin({40, 50});
    w->close();
  }
  // Closing saves the frame under "NSWindow Frame Settings" as "x y width height". The height,
  // 228, includes the title bar.
  EXPECT_EQ(UserDefaults::standard().stringForKey("NSWindow Frame Settings"), "40 50 300 228");
  auto again = Window::create(Rect::make(0, 0, 300, 200), WindowStyle::titled);
  // Setting the same autosave name on a new window applies the saved frame.
  again->setFrameAutosaveName("Settings");
  EXPECT_EQ(again->frame(), Rect::make(40, 50, 300, 228));
}

TEST_F(Windows, FilePanelsTakeTheScriptedOutcome) {
  // Answers are used in order, one per runModal call. The first field is the OK flag and the
  // second is the path. A third field set to true marks a session ended from outside.
  sim::queuePanelAnswer({true, "/Users/me/edid.bin"});
  sim::queuePanelAnswer({true, std::nullopt});
  sim::queuePanelAnswer({false, "/ignored"});
  // A session ended from outside chooses nothing, whatever the answer held.
  sim::queuePanelAnswer({true, "/Users/me/aborted/edid.bin", true});
  OpenPanel open;
  open.allowedContentTypes = {"bin"};
  open.message = "Choose an EDID file";
  EXPECT_EQ(open.runModal(), ModalResponse::ok);
  EXPECT_EQ(open.path(), "/Users/me/edid.bin");
  // An OK with no path returns ok but chooses nothing.
  EXPECT_EQ(open.runModal(), ModalResponse::ok);
  EXPECT_EQ(open.path(), std::nullopt);
  SavePanel save;
  save.nameFieldStringValue = "settings.plist";
  // A cancel returns cancel and ignores the path given in its answer.
  EXPECT_EQ(save.runModal(), ModalResponse::cancel);
  EXPECT_EQ(save.path(), std::nullopt);
  // The session ended from outside returns abort with no path, and nothing is created on the host
  // for its path.
  EXPECT_EQ(save.runModal(), ModalResponse::abort);
  EXPECT_EQ(save.path(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(hostPath("/Users/me/aborted"))) << "no folder picked or made";
  // Each run is recorded with the panel's settings, so entry 2 is the save panel's first run.
  auto shown = sim::panelsShown();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].kind, "openPanel");
  EXPECT_EQ(shown[0].allowedContentTypes, std::vector<std::string>{"bin"});
  EXPECT_EQ(shown[2].nameFieldStringValue, "settings.plist");
}

}  // namespace
