#include "platform/widgets/window.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/detail/reset_hooks.h"
#include "platform/sim/widgets.h"

namespace platform {
namespace {

// Every window of the machine: open ones are held (the window server keeps them
// on screen), closed ones are only remembered while someone still holds them.
struct WindowRegistry {
  std::mutex mutex;
  std::vector<std::shared_ptr<Window>> open;
  std::vector<std::weak_ptr<Window>> all;
  int nextNumber = 1;
  std::uint64_t nextOrder = 1;

  WindowRegistry() {
    detail::registerResetHook("widgets.windows", [this] {
      std::vector<std::shared_ptr<Window>> dropped;
      {
        std::lock_guard lock(mutex);
        dropped.swap(open);
        all.clear();
        nextNumber = 1;
        nextOrder = 1;
      }
    });
  }
};

WindowRegistry& registry() {
  static WindowRegistry r;
  return r;
}

}  // namespace

std::shared_ptr<Window> Window::create(Rect contentRect, std::uint64_t styleMask, BackingStore backing, bool) {
  std::shared_ptr<Window> w(new Window(contentRect, styleMask, backing));
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.open.push_back(w);
  r.all.push_back(w);
  return w;
}

Window::Window(Rect contentRect, std::uint64_t styleMask, BackingStore backing)
    : styleMask_(styleMask), backing_(backing) {
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    number_ = r.nextNumber++;
  }
  frame_ = frameForContent(contentRect);
  contentView_ = std::make_shared<View>(Rect{{0, 0}, contentRect.size});
  contentView_->window_ = this;
}

Window::~Window() {
  if (contentView_) contentView_->window_ = nullptr;
}

Rect Window::frameForContent(Rect content) const {
  if (styleMask_ & WindowStyle::titled && !(styleMask_ & WindowStyle::fullSizeContentView))
    content.size.height += kTitleBarHeight;
  return content;
}

Rect Window::contentRect() const {
  Rect r = frame_;
  if (styleMask_ & WindowStyle::titled && !(styleMask_ & WindowStyle::fullSizeContentView))
    r.size.height = std::max(0.0, r.size.height - kTitleBarHeight);
  return r;
}

void Window::setStyleMask(std::uint64_t mask) {
  const Rect content = contentRect();
  styleMask_ = mask;
  frame_ = frameForContent(content);
}

void Window::setFrame(Rect frame, bool displayNow) {
  frame_ = frame;
  if (contentView_) contentView_->setFrame({{0, 0}, contentRect().size});
  if (displayNow) display();
}

void Window::setFrameOrigin(Point origin) { frame_.origin = origin; }

void Window::setAlphaValue(double alpha) { alpha_ = std::clamp(alpha, 0.0, 1.0); }

void Window::setContentView(std::shared_ptr<View> view) {
  if (contentView_) contentView_->window_ = nullptr;
  contentView_ = std::move(view);
  if (contentView_) {
    contentView_->removeFromSuperview();
    contentView_->window_ = this;
    contentView_->setFrame({{0, 0}, contentRect().size});
  }
}

void Window::orderFrontRegardless() {
  if (closed_) return;
  visible_ = true;
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  orderStamp_ = r.nextOrder++;
}

void Window::orderOut() { visible_ = false; }

void Window::close() {
  if (closed_) return;
  closed_ = true;
  visible_ = false;
  std::shared_ptr<Window> keep;  // released outside the lock
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = std::find_if(r.open.begin(), r.open.end(), [this](const auto& w) { return w.get() == this; });
  if (it != r.open.end()) {
    keep = std::move(*it);
    r.open.erase(it);
  }
}

namespace sim {

std::vector<std::shared_ptr<Window>> windows() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : r.all)
    if (auto s = w.lock()) out.push_back(std::move(s));
  return out;
}

std::vector<std::shared_ptr<Window>> openWindows() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.open;
}

std::vector<std::shared_ptr<Window>> windowsTitled(const std::string& title) {
  std::vector<std::shared_ptr<Window>> out;
  for (auto& w : windows())
    if (w->title == title) out.push_back(w);
  return out;
}

}  // namespace sim
}  // namespace platform
