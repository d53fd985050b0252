#include "platform/widgets/window.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/core/detail/reset_hooks.h"
#include "platform/defaults/user_defaults.h"
#include "platform/graphics/detail/screen_changes.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/button.h"
#include "platform/widgets/detail/window_picture.h"
#include "platform/widgets/panel.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/view_controller.h"
#include "platform/widgets/window_controller.h"

namespace platform {
namespace {

// Every window of the machine: each registers itself while it lives; open
// ones are held (the window server keeps them on screen) until they close.
struct WindowRegistry {
  // Guards the lists and counters; constructors, destructors, close and the sim listings all take
  // it.
  std::mutex mutex;
  // Strong references to open windows, each at most once; this keeps a created window alive after
  // the caller drops its pointer.
  std::vector<std::shared_ptr<Window>> open;
  // Every constructed window not yet destroyed, open or closed, as raw pointers; the destructor
  // removes its entry.
  std::vector<Window*> all;
  // Numbers start at 1 and rise by one per window, so sorting by number gives creation order.
  int nextNumber = 1;
  // Stamped on a window each time it is ordered front; a higher stamp means ordered front later.
  std::uint64_t nextOrder = 1;

  WindowRegistry() {
    // Registered with the first window, so the window server's pictures show
    // the windows from then on.
    graphics_detail::setScreenWindowSource(&widgets_detail::screenWindows);
    core_detail::registerResetHook("widgets.windows", [this] {
      std::vector<std::shared_ptr<Window>> dropped;
      {
        std::lock_guard lock(mutex);
        // Swapping moves the held windows into a local vector, so their last references drop only
        // after the mutex is released; a window destructor run under the lock would take the same
        // non-recursive mutex.
        dropped.swap(open);
        nextNumber = 1;
        nextOrder = 1;
      }
      // Windows still held elsewhere stay alive, but a fresh machine lists none of them.
      std::lock_guard lock(mutex);
      all.clear();
    });
  }
};

// Never destroyed: windows held elsewhere may outlive the program's statics.
WindowRegistry& registry() {
  static WindowRegistry* r = new WindowRegistry;
  return *r;
}

// %g keeps six significant digits and drops trailing zeros: 1234.5678 gives "1234.57", 100.0 gives
// "100".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// Four space-separated numbers, x y width height, the format setFrameAutosaveName reads back with
// sscanf.
std::string rectText(const Rect& r) {
  return number(r.origin.x) + " " + number(r.origin.y) + " " + number(r.size.width) + " " + number(r.size.height);
}

}  // namespace

// hold needs the shared_ptr made here, so it runs after construction; inside the constructor
// weak_from_this would still be empty.
std::shared_ptr<Window> Window::create(Rect contentRect, std::uint64_t styleMask, BackingStore backing, bool) {
  auto w = std::make_shared<Window>(contentRect, styleMask, backing);
  w->hold();
  return w;
}

std::shared_ptr<Panel> Panel::create(Rect contentRect, std::uint64_t styleMask) {
  auto p = std::make_shared<Panel>(contentRect, styleMask);
  p->hold();
  return p;
}

Window::Window(Rect contentRect, std::uint64_t styleMask, BackingStore backing)
    : styleMask_(styleMask), backing_(backing) {
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    number_ = r.nextNumber++;
    r.all.push_back(this);
  }
  // Example: a titled window with content 400 by 300 gets a frame at the same origin, 300 +
  // kTitleBarHeight tall.
  frame_ = frameForContent(contentRect);
  contentView_ = std::make_shared<View>(Rect{{0, 0}, contentRect.size});
  contentView_->window_ = this;
}

// Drops its raw pointer from the all list under the lock, and clears the content view's link only
// if it still names this window.
Window::~Window() {
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.all.erase(std::remove(r.all.begin(), r.all.end(), this), r.all.end());
  }
  if (contentView_ && contentView_->window_ == this) contentView_->window_ = nullptr;
}

// Does nothing for a closed window or one not owned by a shared_ptr; the find keeps the window in
// the open list at most once, so repeated calls are harmless.
void Window::hold() {
  auto self = weak_from_this().lock();
  if (!self || closed_) return;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  if (std::find(r.open.begin(), r.open.end(), self) == r.open.end()) r.open.push_back(self);
}

Rect Window::frameForContent(Rect content) const {
  if (styleMask_ & WindowStyle::titled && !(styleMask_ & WindowStyle::fullSizeContentView))
    content.size.height += kTitleBarHeight;
  return content;
}

Rect Window::contentRect() const { return contentRectForFrame(frame_); }

Rect Window::contentRectForFrame(Rect frame) const {
  // Inverse of frameForContent; the height is clamped at 0, so a frame shorter than the title bar
  // gives an empty content rect, not a negative one.
  if (styleMask_ & WindowStyle::titled && !(styleMask_ & WindowStyle::fullSizeContentView))
    frame.size.height = std::max(0.0, frame.size.height - kTitleBarHeight);
  return frame;
}

void Window::setStyleMask(std::uint64_t mask) {
  // The content rect stays fixed and the frame is rebuilt around it, so adding or removing the
  // title bar changes the frame's height.
  const Rect content = contentRect(), before = frame_;
  const bool changed = mask != styleMask_;
  styleMask_ = mask;
  frame_ = frameForContent(content);
  if (changed) showsChange(before);
}

void Window::showsChange(std::optional<Rect> before) const {
  // Hidden windows and runs without screen capture report nothing; when the frame moved, the area
  // it left is reported as well as the new one.
  if (!visible_ || !graphics_detail::capturesRunning()) return;
  if (before && *before != frame_) graphics_detail::screenAreaChanged(*before);
  graphics_detail::screenAreaChanged(frame_);
}

void Window::display() {
  ++displayCount_;
  showsChange();
}

void Window::setFrame(Rect frame, Redraw redraw, Animate animate) {
  const Rect old = frame_;
  frame_ = frame;
  animated_ = animate == Animate::yes;
  logCall("setFrame " + rectText(frame) + (redraw == Redraw::yes ? " display" : "") +
          (animated_ ? " animate" : ""));
  // The content view always sits at 0,0, sized to the content rect derived from the new frame.
  if (contentView_) contentView_->setFrame({{0, 0}, contentRect().size});
  if (old != frame_) showsChange(old);
  if (redraw == Redraw::yes) display();
  autosave();
  // Delegate notices compare the old frame with the requested one; a change that both moves and
  // resizes sends both, move first.
  if (auto d = delegate.lock()) {
    if (old.origin != frame.origin) d->windowDidMove(*this);
    if (old.size != frame.size) d->windowDidResize(*this);
  }
}

void Window::setFrameOrigin(Point origin) { setFrame({origin, frame_.size}); }

void Window::setContentSize(Size size) {
  Rect content = contentRect();
  // The top-left corner stays where it is.
  content.origin.y += content.size.height - size.height;
  content.size = size;
  setFrame(frameForContent(content));
}

void Window::center() {
  logCall("center");
  // A window on no screen uses the first listed screen; with no screens at all it does not move.
  auto s = screen();
  if (!s) {
    auto all = screens();
    if (all.empty()) return;
    s = all.front();
  }
  const Rect v = s->visibleFrame;
  // Centred horizontally; vertically two thirds of the free space lies below the window. Example:
  // visible frame from y 0, 900 tall, window 300 tall gives y 400, leaving 400 below and 200
  // above.
  setFrame(makeRect(v.minX() + (v.size.width - frame_.size.width) / 2,
                    v.minY() + (v.size.height - frame_.size.height) * 2 / 3, frame_.size.width, frame_.size.height));
}

std::optional<Screen> Window::screen() const {
  std::optional<Screen> best;
  double bestArea = 0;
  for (auto& s : screens()) {
    // The screen sharing the largest area with the frame wins; a tie keeps the earlier screen, and
    // a window overlapping none gets no screen.
    const Rect common = rectIntersection(s.frame, frame_);
    const double area = common.size.width * common.size.height;
    if (area > bestArea) best = s, bestArea = area;
  }
  return best;
}

void Window::setFrameAutosaveName(const std::string& name) {
  autosaveName_ = name;
  if (name.empty()) return;
  // A saved value counts only when it parses as four numbers with positive width and height;
  // otherwise the current frame is written under the name at once.
  auto saved = UserDefaults::standard().stringForKey("NSWindow Frame " + name);
  double x, y, w, h;
  if (saved && std::sscanf(saved->c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h) == 4 && w > 0 && h > 0)
    setFrame(makeRect(x, y, w, h));
  else
    autosave();
}

void Window::autosave() {
  if (autosaveName_.empty()) return;
  // Called from every setFrame, so the stored frame follows the latest one.
  UserDefaults::standard().set("NSWindow Frame " + autosaveName_, Value(rectText(frame_)));
}

void Window::setAlphaValue(double alpha) {
  // A value that clamps to the current alpha reports no change.
  const double old = std::exchange(alpha_, std::clamp(alpha, 0.0, 1.0));
  if (alpha_ != old) showsChange();
}

void Window::setContentView(std::shared_ptr<View> view) {
  if (contentView_ && contentView_->window_ == this) contentView_->window_ = nullptr;
  contentView_ = std::move(view);
  if (contentView_) {
    // Detaching first makes the new content view the root of its own tree.
    contentView_->removeFromSuperview();
    contentView_->window_ = this;
    contentView_->setFrame({{0, 0}, contentRect().size});
  }
  showsChange();
}

void Window::setContentViewController(std::shared_ptr<ViewController> controller) {
  contentController_ = std::move(controller);
  if (!contentController_) return;
  auto view = contentController_->view();
  const Size preferred = contentController_->preferredContentSize;
  // Getting the view goes through view(), so viewDidLoad has run. A positive preferred size wins,
  // else the view's own frame size; if neither is positive, the window keeps its size.
  const Size size = preferred.width > 0 && preferred.height > 0 ? preferred : view->frame().size;
  setContentView(view);
  if (size.width > 0 && size.height > 0) setContentSize(size);
}

void Window::orderFrontRegardless() {
  if (closed_) return;
  logCall("orderFront");
  // Appearance callbacks fire only on a hidden-to-visible change: viewWillAppear before showing,
  // viewDidAppear after the screen is told.
  if (!visible_ && contentController_) contentController_->viewWillAppear();
  const bool appearing = !visible_;
  visible_ = true;
  miniaturized_ = false;
  hold();
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // Each front ordering takes a fresh stamp, so the window ordered front most recently has the
    // highest.
    orderStamp_ = r.nextOrder++;
  }
  // Shown, or brought in front of the windows it overlaps.
  showsChange();
  if (appearing && contentController_) contentController_->viewDidAppear();
}

void Window::makeKeyAndOrderFront() {
  orderFrontRegardless();
  makeKeyWindow();
}

void Window::makeKeyWindow() {
  // Closed windows and ones whose canBecomeKeyWindow is false are refused; a window that is
  // already key returns with no log and no delegate calls.
  if (closed_ || !canBecomeKeyWindow()) return;
  auto& app = *Application::shared();
  auto old = app.keyWindow();
  if (old.get() == this) return;
  logCall("makeKey");
  // The application's key window changes before either delegate is told, so the old window's
  // delegate already sees it as not key.
  app.keyWindow_ = weak_from_this();
  if (old)
    if (auto d = old->delegate.lock()) d->windowDidResignKey(*old);
  if (auto d = delegate.lock()) d->windowDidBecomeKey(*this);
}

bool Window::isKeyWindow() const { return Application::shared()->keyWindow().get() == this; }

void Window::orderOut() {
  logCall("orderOut");
  if (visible_ && contentController_) contentController_->viewWillDisappear();
  // Reported while still visible, since showsChange ignores hidden windows; miniaturize and close
  // keep the same order.
  showsChange();
  visible_ = false;
  if (isKeyWindow()) Application::shared()->keyWindow_.reset();
}

Responder* Window::firstResponder() const {
  // A first responder that was released or moved to another window no longer counts; the window
  // then answers for itself.
  if (auto v = firstResponder_.lock(); v && v->window() == this) return v.get();
  return const_cast<Window*>(this);
}

bool Window::makeFirstResponder(Responder* responder) {
  Responder* current = firstResponder();
  if (current == responder) return true;
  // The current responder may refuse to resign and stays in place; the window itself always gives
  // way.
  if (current != this && !current->resignFirstResponder()) return false;
  firstResponder_.reset();
  if (!responder || responder == this) return true;
  auto* view = dynamic_cast<View*>(responder);
  // On failure the window is left as first responder, because the previous one was already cleared
  // above.
  if (!view || view->window() != this || !view->acceptsFirstResponder() || !view->becomeFirstResponder()) return false;
  firstResponder_ = view->weak_from_this();
  return true;
}

void Window::sendEvent(const WidgetEvent& event) {
  // Keeps the window alive through the dispatch, since a handler may close it and drop the last
  // reference.
  auto self = weak_from_this().lock();
  switch (event.type) {
    case WidgetEventType::keyDown:
      // Command and Control combinations are key equivalents first.
      if ((event.modifierFlags & (kCommandKeyFlag | kControlKeyFlag)) && contentView_ &&
          contentView_->performKeyEquivalent(event))
        break;
      firstResponder()->keyDown(event);
      break;
    case WidgetEventType::keyUp:
      firstResponder()->keyDown(event);
      break;
    default: {
      // The content view sits at 0,0, so the window location serves directly as the point for its
      // hit test; a miss sends the event to the window itself.
      if (ignoresMouseEvents || !contentView_) return;
      auto hit = contentView_->hitTest(event.locationInWindow);
      Responder* target = hit ? static_cast<Responder*>(hit.get()) : this;
      if (event.type == WidgetEventType::leftMouseDown) {
        // A click makes the hit view first responder, if it accepts, before it receives the
        // mouse-down.
        if (hit && hit->acceptsFirstResponder()) makeFirstResponder(hit.get());
        target->mouseDown(event);
      } else if (event.type == WidgetEventType::leftMouseUp) {
        target->mouseUp(event);
      } else if (event.type == WidgetEventType::leftMouseDragged) {
        target->mouseDragged(event);
      } else {
        target->scrollWheel(event);
      }
    }
  }
}

void Window::miniaturize() {
  logCall("miniaturize");
  // A full-screen window has its own space: it goes to the Dock only once out of full screen.
  if (fullScreen_) return;
  showsChange();
  miniaturized_ = true;
  visible_ = false;
  // In the Dock it is no longer the key window.
  if (isKeyWindow()) Application::shared()->keyWindow_.reset();
}

void Window::deminiaturize() {
  logCall("deminiaturize");
  // Only a window in the Dock comes back; it is made visible before showsChange so the report is
  // not skipped.
  if (!miniaturized_) return;
  miniaturized_ = false;
  visible_ = true;
  showsChange();
}

void Window::zoom() {
  logCall("zoom");
  // Zoom toggles: a second call restores the frame saved by the first, a saved frame that full
  // screen also uses.
  if (zoomed_) {
    zoomed_ = false;
    setFrame(restoreFrame_);
    return;
  }
  auto s = screen();
  if (!s) return;
  restoreFrame_ = frame_;
  zoomed_ = true;
  // Zooming fills the screen's visible frame; full screen below uses the screen's whole frame.
  setFrame(s->visibleFrame);
}

void Window::toggleFullScreen() {
  logCall("toggleFullScreen");
  if (fullScreen_) {
    fullScreen_ = false;
    // The full-screen bit is changed directly rather than through setStyleMask, so the frame is
    // not rebuilt around the content before setFrame.
    styleMask_ &= ~WindowStyle::fullScreen;
    setFrame(restoreFrame_);
    return;
  }
  auto s = screen();
  if (!s) return;
  restoreFrame_ = frame_;
  fullScreen_ = true;
  styleMask_ |= WindowStyle::fullScreen;
  setFrame(s->frame);
}

bool Window::performClose() {
  logCall("performClose");
  // Returns false without closing when the window is already closed, lacks the closable style, or
  // its delegate refuses.
  if (closed_ || !(styleMask_ & WindowStyle::closable)) return false;
  if (auto d = delegate.lock(); d && !d->windowShouldClose(*this)) return false;
  close();
  return true;
}

std::shared_ptr<Button> Window::standardWindowButton(WindowButton which) const {
  if (!(styleMask_ & WindowStyle::titled)) return nullptr;
  // Buttons are made once per kind, cached and aimed at this window; each call refreshes action
  // and enabled state from the current style mask, so a later style change shows on the next
  // request. Untitled windows have none.
  auto& button = titleBarButtons_[static_cast<int>(which)];
  if (!button) {
    button = std::make_shared<Button>();
    button->isBordered = false;
    if (auto self = weak_from_this().lock()) button->target = std::const_pointer_cast<Window>(self);
  }
  switch (which) {
    case WindowButton::close:
      button->action = "performClose:";
      button->isEnabled = (styleMask_ & WindowStyle::closable) != 0;
      break;
    case WindowButton::miniaturize:
      button->action = "performMiniaturize:";
      button->isEnabled = (styleMask_ & WindowStyle::miniaturizable) && !fullScreen_;
      break;
    case WindowButton::zoom:
      // The zoom button enters full screen when the collection behaviour marks the window as
      // full-screen primary, and zooms otherwise.
      button->action = (collectionBehavior & WindowCollectionBehavior::fullScreenPrimary) ? "toggleFullScreen:"
                                                                                          : "performZoom:";
      button->isEnabled = (styleMask_ & WindowStyle::resizable) != 0;
      break;
  }
  return button;
}

const Responder::ActionTable& Window::actionTable() const {
  // Maps the action names the title-bar buttons carry to window methods; built once and shared by
  // every window.
  static const ActionTable table = {
      {"performClose:", [](Responder& self, Object*) { static_cast<Window&>(self).performClose(); }},
      {"performMiniaturize:",
       [](Responder& self, Object*) {
         auto& window = static_cast<Window&>(self);
         // Checked here because miniaturize itself does not look at the style mask.
         if (window.styleMask() & WindowStyle::miniaturizable) window.miniaturize();
       }},
      {"performZoom:", [](Responder& self, Object*) { static_cast<Window&>(self).zoom(); }},
      {"toggleFullScreen:", [](Responder& self, Object*) { static_cast<Window&>(self).toggleFullScreen(); }},
  };
  return table;
}

void Window::close() {
  if (closed_) return;
  logCall("close");
  auto self = weak_from_this().lock();  // the delegate may drop its reference
  if (auto d = delegate.lock()) d->windowWillClose(*this);
  // The delegate hears windowWillClose first, then the content controller viewWillDisappear if the
  // window was showing.
  if (visible_ && contentController_) contentController_->viewWillDisappear();
  showsChange();
  closed_ = true;
  visible_ = false;
  if (isKeyWindow()) Application::shared()->keyWindow_.reset();
  // Declared before the lock guard, so the registry's reference is released after the mutex; that
  // release may destroy the window, whose destructor takes the same mutex.
  std::shared_ptr<Window> keep;  // released outside the lock
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = std::find_if(r.open.begin(), r.open.end(), [this](const auto& w) { return w.get() == this; });
  if (it != r.open.end()) {
    keep = std::move(*it);
    r.open.erase(it);
  }
}

void Window::reopen() {
  // Windows released when closed cannot come back; a reopened window is held again but stays
  // hidden until ordered front.
  if (!closed_ || isReleasedWhenClosed) return;
  logCall("reopen");
  closed_ = false;
  hold();
}

// The window controller is next in the responder chain; null when there is none.
Responder* Window::nextResponder() const { return controller_; }

void Window::constraintsChanged() {
  if (controller_) controller_->windowConstraintsChanged();
}

namespace sim {

std::vector<std::shared_ptr<Window>> windows() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::shared_ptr<Window>> out;
  // Skips windows whose last shared owner is already gone, then sorts by number, which is creation
  // order.
  for (auto* w : r.all)
    if (auto s = w->weak_from_this().lock()) out.push_back(std::move(s));
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->windowNumber() < b->windowNumber(); });
  return out;
}

std::vector<std::shared_ptr<Window>> openWindows() {
  std::vector<std::shared_ptr<Window>> out;
  // Closed windows that are still alive appear in windows() but not here.
  for (auto& w : windows())
    if (!w->isClosed()) out.push_back(w);
  return out;
}

std::vector<std::shared_ptr<Window>> windowsTitled(const std::string& title) {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : windows())
    if (w->title == title) out.push_back(w);
  return out;
}

bool pressTitleBarButton(Window& window, WindowButton which) {
  auto button = window.standardWindowButton(which);
  // False for an untitled window, a disabled button or a closed window; otherwise the button is
  // clicked.
  if (!button || !button->isEnabled || window.isClosed()) return false;
  button->performClick();
  return true;
}

// True only when the click left the window closed, so a delegate refusing the close gives false.
bool pressCloseButton(Window& window) { return pressTitleBarButton(window, WindowButton::close) && window.isClosed(); }

}  // namespace sim
}  // namespace platform
