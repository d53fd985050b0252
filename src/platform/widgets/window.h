// AppKit window stand-in (NSWindow): a window of the simulated Mac's window
// server with its style mask, level, collection behaviour, frame, colour,
// alpha, content view or content view controller, delegate, key state and
// first responder. It draws nothing. Every window is listed for inspection
// (sim/widgets.h) from its construction, whatever its class, until it is
// released; an open window is held by the window server until it closes.
// Each window keeps a log of the calls made on it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/color.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/window_levels.h"
#include "platform/widgets/appearance.h"
#include "platform/widgets/geometry.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/view.h"

namespace platform {

class Button;
class ViewController;
class WindowController;
class Window;

namespace WindowStyle {
inline constexpr std::uint64_t borderless = 0;
inline constexpr std::uint64_t titled = 1ull << 0;
inline constexpr std::uint64_t closable = 1ull << 1;
inline constexpr std::uint64_t miniaturizable = 1ull << 2;
inline constexpr std::uint64_t resizable = 1ull << 3;
inline constexpr std::uint64_t utilityWindow = 1ull << 4;
inline constexpr std::uint64_t nonactivatingPanel = 1ull << 7;
inline constexpr std::uint64_t fullScreen = 1ull << 14;
inline constexpr std::uint64_t fullSizeContentView = 1ull << 15;
inline constexpr std::uint64_t hudWindow = 1ull << 13;
}  // namespace WindowStyle

namespace WindowCollectionBehavior {
inline constexpr std::uint64_t canJoinAllSpaces = 1ull << 0;
inline constexpr std::uint64_t moveToActiveSpace = 1ull << 1;
inline constexpr std::uint64_t managed = 1ull << 2;
inline constexpr std::uint64_t transient = 1ull << 3;
inline constexpr std::uint64_t stationary = 1ull << 4;
inline constexpr std::uint64_t participatesInCycle = 1ull << 5;
inline constexpr std::uint64_t ignoresCycle = 1ull << 6;
inline constexpr std::uint64_t fullScreenPrimary = 1ull << 7;
inline constexpr std::uint64_t fullScreenAuxiliary = 1ull << 8;
inline constexpr std::uint64_t fullScreenAllowsTiling = 1ull << 11;
}  // namespace WindowCollectionBehavior

// The buttons of a window's title bar (NSWindowButton).
enum class WindowButton { close, miniaturize, zoom };

enum class BackingStore { retained = 0, nonretained = 1, buffered = 2 };
// setFrame's choices: redraw at once, and animate the change (recorded only).
enum class Redraw { no, yes };
enum class Animate { no, yes };

// NSWindowDelegate: told of moves, resizes and closing; may refuse to close.
class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  virtual void windowDidResize(Window&) {}
  virtual void windowDidMove(Window&) {}
  virtual bool windowShouldClose(Window&) { return true; }
  virtual void windowWillClose(Window&) {}
  virtual void windowDidBecomeKey(Window&) {}
  virtual void windowDidResignKey(Window&) {}
};

class Window : public Responder, public std::enable_shared_from_this<Window> {
 public:
  // A new window whose content area is `contentRect` (screen coordinates, y
  // up). It is listed at once and held open (not visible) until it closes.
  static std::shared_ptr<Window> create(Rect contentRect, std::uint64_t styleMask,
                                        BackingStore backing = BackingStore::buffered, bool defer = false);
  // Any window class may be made directly (std::make_shared); it is listed
  // while it lives and held open from the first time it is ordered front.
  Window(Rect contentRect, std::uint64_t styleMask, BackingStore backing = BackingStore::buffered);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A short name of the window's class for inspection ("window", "panel", ...).
  std::string kind() const override { return "window"; }
  // A number unique on this machine, like the window server's window number.
  int windowNumber() const { return number_; }

  std::uint64_t styleMask() const { return styleMask_; }
  void setStyleMask(std::uint64_t mask);
  BackingStore backing() const { return backing_; }

  // The frame includes the title bar of a titled window; the content rectangle does not.
  Rect frame() const { return frame_; }
  Rect contentRect() const;
  Rect frameForContent(Rect content) const;
  // The content rectangle a window of this style would have with `frame`.
  Rect contentRectForFrame(Rect frame) const;
  // Moves and sizes the window; `display` redraws it (counted); `animate` is
  // recorded (the change is immediate). The delegate hears of the move and resize.
  void setFrame(Rect frame, Redraw display = Redraw::no, Animate animate = Animate::no);
  void setFrameOrigin(Point origin);
  void setContentSize(Size size);
  bool lastFrameChangeAnimated() const { return animated_; }
  // Centres the window on its screen's visible frame: horizontally in the
  // middle, vertically with two thirds of the free space below it.
  void center();
  // Height a titled window adds above its content.
  static constexpr double kTitleBarHeight = 28.0;
  // The screen showing most of the window (none when it is on no screen).
  std::optional<Screen> screen() const;

  // Aspect ratios kept when the person resizes the window (recorded).
  std::optional<Size> aspectRatio;
  std::optional<Size> contentAspectRatio;
  Size minSize, maxSize{1e6, 1e6};

  // Saves the frame in the user defaults under "NSWindow Frame <name>" on
  // every change; setting the name restores a saved frame.
  void setFrameAutosaveName(const std::string& name);
  const std::string& frameAutosaveName() const { return autosaveName_; }

  std::string title;
  std::int32_t level = WindowLevel::normal;
  std::uint64_t collectionBehavior = 0;
  // The colour the window fills with; none: the system's window background
  // colour, as the window's appearance shows it.
  std::optional<Color> backgroundColor;
  std::optional<AppearanceName> appearance;
  bool ignoresMouseEvents = false;
  bool isMovableByWindowBackground = false;
  bool isOpaque = true;
  bool hasShadow = true;
  bool isReleasedWhenClosed = false;
  bool titlebarAppearsTransparent = false;
  bool isRestorable = true;
  double alphaValue() const { return alpha_; }
  // Clamped to 0...1.
  void setAlphaValue(double alpha);

  // The content view fills the content rectangle; a new window has a plain one.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  void setContentView(std::shared_ptr<View> view);
  // Loads the controller's view (viewDidLoad once), makes it the content view
  // and sizes the content to it (the controller's preferred size when set).
  void setContentViewController(std::shared_ptr<ViewController> controller);
  const std::shared_ptr<ViewController>& contentViewController() const { return contentController_; }

  std::weak_ptr<WindowDelegate> delegate;
  void setDelegate(const std::shared_ptr<WindowDelegate>& d) { delegate = d; }
  WindowController* windowController() const { return controller_; }

  // Brings the window to the front of its level and shows it, whatever the
  // application's state. Ignored once the window is closed.
  void orderFrontRegardless();
  void orderFront() { orderFrontRegardless(); }
  // Shows the window and makes it the key window (when it can be one).
  void makeKeyAndOrderFront();
  void makeKeyWindow();
  // Borderless windows cannot be key; titled ones can.
  virtual bool canBecomeKeyWindow() const { return (styleMask_ & WindowStyle::titled) != 0; }
  bool isKeyWindow() const;
  // Hides the window without closing it.
  void orderOut();
  bool isVisible() const { return visible_; }

  // The first responder: a view of the window or the window itself. Changing
  // it asks the old one to resign (a field being edited ends editing and
  // sends its action) and the new one to accept; false when refused. Null
  // makes the window its own first responder.
  Responder* firstResponder() const;
  bool makeFirstResponder(Responder* responder);

  // Delivers a key event to the first responder (and so along the chain to
  // the window controller); a mouse-down to the view under the point.
  void sendEvent(const WidgetEvent& event);

  // Takes the window off the screen into the Dock; a full-screen window
  // stays as it is (its minimise button is disabled).
  void miniaturize();
  void deminiaturize();
  bool isMiniaturized() const { return miniaturized_; }
  // Toggles between the frame and the screen's visible frame.
  void zoom();
  bool isZoomed() const { return zoomed_; }
  // Toggles full screen: the screen's whole frame.
  void toggleFullScreen();
  bool isFullScreen() const { return fullScreen_; }

  // Hides the window; a closed window is no longer listed as open and
  // ordering it front does nothing. Only its window controller brings it
  // back (see WindowController::showWindow).
  void close();
  bool isClosed() const { return closed_; }
  // The person presses the close button: nothing without one; the delegate
  // may refuse; otherwise the window closes.
  bool performClose();

  // A button of the title bar (standardWindowButton:), as the person's mouse
  // presses it: null for a window without a title bar. Each is enabled while
  // the style has what it needs (closable, miniaturizable, resizable), the
  // minimise button only while the window is not full screen. The
  // close button sends performClose: and the minimise button
  // performMiniaturize: to the window; the zoom button takes a window whose
  // collection behaviour allows full screen into full screen and out again
  // (toggleFullScreen:), and zooms any other (performZoom:).
  std::shared_ptr<Button> standardWindowButton(WindowButton which) const;
  // performClose:, performMiniaturize:, performZoom: and toggleFullScreen:.
  const ActionTable& actionTable() const override;

  // Redraws the window now (counted).
  void display();
  int displayCount() const { return displayCount_; }
  // The order in which windows were last brought to the front (higher is later).
  std::uint64_t orderStamp() const { return orderStamp_; }
  // The calls made on the window, one line each ("orderFront", "setFrame 0 0 10 10", ...).
  const std::vector<std::string>& callLog() const { return calls_; }

  Responder* nextResponder() const override;

  // A constraint of a view in the window changed: its window controller hears of it.
  void constraintsChanged();

 protected:
  void logCall(std::string line) { calls_.push_back(std::move(line)); }
  // The window server holds the window until it closes.
  void hold();

 private:
  friend class WindowController;
  friend class View;
  void autosave();
  // What the window shows changed (it came, went, moved, or a view of it
  // changed): while it is on screen the window server recomposes the screens
  // under it, and under `before` too when given (where it was).
  void showsChange(std::optional<Rect> before = std::nullopt) const;
  // A closed window that was not released when closed is open (not visible) again.
  void reopen();
  int number_;
  std::uint64_t styleMask_;
  BackingStore backing_;
  Rect frame_;
  double alpha_ = 1.0;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<ViewController> contentController_;
  WindowController* controller_ = nullptr;
  std::weak_ptr<View> firstResponder_;
  bool visible_ = false;
  bool closed_ = false;
  bool animated_ = false;
  bool miniaturized_ = false;
  bool zoomed_ = false;
  bool fullScreen_ = false;
  Rect restoreFrame_;
  mutable std::shared_ptr<Button> titleBarButtons_[3];  // made when first asked for
  std::string autosaveName_;
  int displayCount_ = 0;
  std::uint64_t orderStamp_ = 0;
  std::vector<std::string> calls_;
};

}  // namespace platform
