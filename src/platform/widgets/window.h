// AppKit window stand-in: a window of the simulated Mac's window server with
// its frame, level, collection behaviour, colour, alpha and content view. It
// draws nothing; every window is listed for inspection (sim/widgets.h) from
// its creation until it is closed and released. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/graphics/window_levels.h"
#include "platform/widgets/color.h"
#include "platform/widgets/geometry.h"
#include "platform/widgets/responder.h"
#include "platform/widgets/view.h"

namespace platform {

namespace WindowStyle {
inline constexpr std::uint64_t borderless = 0;
inline constexpr std::uint64_t titled = 1ull << 0;
inline constexpr std::uint64_t closable = 1ull << 1;
inline constexpr std::uint64_t miniaturizable = 1ull << 2;
inline constexpr std::uint64_t resizable = 1ull << 3;
inline constexpr std::uint64_t fullSizeContentView = 1ull << 15;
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
}  // namespace WindowCollectionBehavior

enum class BackingStore { retained = 0, nonretained = 1, buffered = 2 };

class Window : public Responder, public std::enable_shared_from_this<Window> {
 public:
  // A new window whose content area is `contentRect` (screen coordinates, y up);
  // it is listed at once and is not visible until ordered front.
  static std::shared_ptr<Window> create(Rect contentRect, std::uint64_t styleMask,
                                        BackingStore backing = BackingStore::buffered, bool defer = false);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // A short name of the window's class for inspection ("window"; panels later).
  virtual std::string kind() const { return "window"; }
  // A number unique on this machine, like the window server's window number.
  int windowNumber() const { return number_; }

  std::uint64_t styleMask() const { return styleMask_; }
  void setStyleMask(std::uint64_t mask);
  BackingStore backing() const { return backing_; }

  // The frame includes the title bar of a titled window; the content rectangle does not.
  Rect frame() const { return frame_; }
  Rect contentRect() const;
  // Moves and sizes the window; `display` redraws it (counted).
  void setFrame(Rect frame, bool display = false);
  void setFrameOrigin(Point origin);
  // Height a titled window adds above its content.
  static constexpr double kTitleBarHeight = 28.0;

  std::string title;
  int level = WindowLevel::normal;
  std::uint64_t collectionBehavior = 0;
  Color backgroundColor = Color::white();
  bool ignoresMouseEvents = false;
  bool isMovableByWindowBackground = false;
  bool isOpaque = true;
  bool hasShadow = true;
  bool isReleasedWhenClosed = false;

  double alphaValue() const { return alpha_; }
  // Clamped to 0...1.
  void setAlphaValue(double alpha);

  // The content view fills the content rectangle; a new window has a plain one.
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  void setContentView(std::shared_ptr<View> view);

  // Brings the window to the front of its level and shows it, whatever the
  // application's state. Ignored once the window is closed.
  void orderFrontRegardless();
  void orderFront() { orderFrontRegardless(); }
  void makeKeyAndOrderFront() { orderFrontRegardless(); }
  // Hides the window without closing it.
  void orderOut();
  bool isVisible() const { return visible_; }
  // Hides the window for good; a closed window is no longer listed as open.
  void close();
  bool isClosed() const { return closed_; }
  // Redraws the window now (counted).
  void display() { ++displayCount_; }
  int displayCount() const { return displayCount_; }
  // The order in which windows were last brought to the front (higher is later).
  std::uint64_t orderStamp() const { return orderStamp_; }

 protected:
  Window(Rect contentRect, std::uint64_t styleMask, BackingStore backing);

 private:
  Rect frameForContent(Rect content) const;
  int number_;
  std::uint64_t styleMask_;
  BackingStore backing_;
  Rect frame_;
  double alpha_ = 1.0;
  std::shared_ptr<View> contentView_;
  bool visible_ = false;
  bool closed_ = false;
  int displayCount_ = 0;
  std::uint64_t orderStamp_ = 0;
};

}  // namespace platform
