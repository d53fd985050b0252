/*
 * Shows keyboard-command feedback: the system bezel through the OSD manager, plus the app's own
 * borderless, click-through overlay windows for an icon and a line of text. These windows are
 * centred horizontally, osdBaseHeight above the bottom of a display's screen. Each window is
 * recorded under a fresh slot number in one of two lock-guarded lists. A main-queue timer then
 * starts its fade after the given delay, and when the fade ends the slot is removed and the window
 * is kept referenced and closed. A new window first orders out the older windows of its kind on
 * the same display, matched by the content view's tag.
 */
#include "ui/native_osd.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "base/app_state.h"
#include "platform/core/dispatch.h"
#include "platform/graphics/screens.h"
#include "platform/graphics/window_levels.h"
#include "platform/system/osd_manager.h"
#include "platform/widgets/animation_context.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"
#include "ui/gui.h"

namespace orvane {
namespace {

// Chiclet counts above this are not a level bar any more.
constexpr double kMaximumChiclets = 1e6;

// The own windows of one kind: each keeps its slot (the key its fade timer
// holds) until its fade ends, when it is closed and kept in closedWindows.
struct WindowList {
  // The semaphore starts at 1, so it works as a mutex around slots and next; the fade completions
  // take it too.
  platform::Semaphore lock{1};
  std::map<std::uint64_t, std::shared_ptr<platform::Window>> slots;
  std::uint64_t next = 0;
};

// Allocated once and never deleted, so the reference that fade callbacks capture stays valid.
WindowList& iconWindows() {
  static WindowList* list = new WindowList;
  return *list;
}

WindowList& textWindows() {
  static WindowList* list = new WindowList;
  return *list;
}

// A chiclet count from a level that may be negative, too large or not a number.
int chiclets(double level) {
  // NaN, infinities, zero and negatives all give 0 chiclets. Larger values are capped at 1e6 and
  // truncated, so 6400.7 gives 6400.
  if (!std::isfinite(level) || level <= 0) return 0;
  return static_cast<int>(std::min(level, kMaximumChiclets));
}

void orderOutWindowsOf(WindowList& list, std::uint32_t displayID) {
  list.lock.wait();
  // Matches on the content view's tag, which both show methods set to the display ID. Windows are
  // only ordered out; they keep their slot until their own fade closes them.
  for (auto& [slot, window] : list.slots)
    if (window && window->contentView() && window->contentView()->tag == static_cast<std::int64_t>(displayID))
      window->orderOut();
  list.lock.signal();
}

std::shared_ptr<platform::Window> makeOverlayWindow(platform::Rect frame) {
  auto window = platform::Window::create(frame, platform::WindowStyle::borderless);
  window->isMovableByWindowBackground = false;
  window->isReleasedWhenClosed = true;
  window->backgroundColor = platform::Color::clear();
  window->isOpaque = false;
  window->ignoresMouseEvents = true;
  window->level = platform::shieldingWindowLevel();
  namespace B = platform::WindowCollectionBehavior;
  window->collectionBehavior = B::canJoinAllSpaces | B::stationary | B::ignoresCycle;
  return window;
}

void fadeOut(WindowList& list, std::uint64_t slot) {
  std::shared_ptr<platform::Window> window;
  if (auto it = list.slots.find(slot); it != list.slots.end()) window = it->second;
  // The fade animates the window that held the slot when the timer fired; if the slot is already
  // gone, nothing fades.
  platform::AnimationContext::runAnimationGroup(
      [window](platform::AnimationContext& context) {
        context.duration = NativeOSD::fadeDuration;
        if (window) window->setAlphaValue(0);
      },
      [&list, slot] {
        // The slot is looked up again under the lock at completion because resetWindows may have
        // cleared it meanwhile. Only a window still present is removed and closed.
        list.lock.wait();
        auto it = list.slots.find(slot);
        std::shared_ptr<platform::Window> closing;
        if (it != list.slots.end()) {
          closing = it->second;
          list.slots.erase(it);
        }
        list.lock.signal();
        if (!closing) return;
        // The app keeps every window it closes referenced.
        keepClosedWindow(closing);
        closing->close();
      });
}

void addAndScheduleFade(WindowList& list, const std::shared_ptr<platform::Window>& window, std::uint32_t delay) {
  list.lock.wait();
  // Each window takes the next slot number, and the timer captures only that number, not the
  // window.
  const std::uint64_t slot = list.next++;
  list.slots[slot] = window;
  list.lock.signal();
  // delay is in milliseconds, so 1000 starts the fade 1 s later; the fade itself lasts
  // fadeDuration.
  platform::mainQueue().asyncAfter(delay / 1000.0, [&list, slot] { fadeOut(list, slot); });
}

}  // namespace

std::pair<NativeOSD::OSDImage, std::optional<std::string>> NativeOSD::image(Control control, float value) {
  switch (control) {
    case Control::combinedBrightness:
    case Control::hardwareBrightness:
    case Control::softwareBrightness:
      return {OSDImage::brightness, std::nullopt};
    case Control::volume:
      // Volume shows the mute image only when the value is exactly 0. showImage passes 1.0, so it
      // always gets the volume image.
      return {value == 0 ? OSDImage::mute : OSDImage::volume, std::nullopt};
    case Control::mute:
      return {OSDImage::mute, std::nullopt};
    case Control::contrast:
    case Control::hardwareContrast:
      // Controls the bezel has no image for get OSDImage::none, plus a default symbol name for the
      // icon window instead.
      return {OSDImage::none, "circle.righthalf.fill"};
    case Control::gamma:
      return {OSDImage::none, "sparkles"};
    case Control::temperature:
      return {OSDImage::none, "thermometer.sun.fill"};
    case Control::blueLight:
      return {OSDImage::none, "moon.circle.fill"};
    default:
      return {OSDImage::none, std::nullopt};
  }
}

void NativeOSD::show(const OSDRequest& r) {
  platform::OSDManager* manager = platform::OSDManager::shared();
  if (!manager) return;
  const auto [osdImage, defaultIcon] = image(r.control, r.value);
  // The level is clamped into 0...maxValue before it becomes chiclets.
  const int total = chiclets(static_cast<double>(r.maxValue) * 100.0);
  const int filled = std::min(chiclets(static_cast<double>(r.value) * 100.0), total);
  manager->showImage(static_cast<std::int64_t>(osdImage), r.displayID, priority, bezelFadeMilliseconds, filled, total,
                     false);
  // An explicit icon replaces the control's default symbol. When both are none, the display's icon
  // windows are ordered out instead.
  showIconWindow(r.displayID, r.icon ? r.icon : defaultIcon, r.iconSize, r.iconWeight, r.iconYOffset, r.iconDelay,
                 r.iconTint);
  // The text window always uses textSize and regular weight. A request without text orders out the
  // display's text windows.
  showTextWindow(r.displayID, r.text, textSize, SymbolWeight::regular, r.textYOffset, r.textDelay, r.textColor);
}

void NativeOSD::showWithIndicator(std::uint32_t displayID, Control control, float value, const std::string& symbol,
                                  double offset) {
  // A 23-point, black-weight, accent-tinted icon that fades after 200 ms, shifted by offset from
  // the centre line. The bezel keeps the request's default maxValue of 64.
  show({.displayID = displayID,
        .control = control,
        .value = value,
        .icon = symbol,
        .iconSize = 23,
        .iconWeight = SymbolWeight::black,
        .iconYOffset = offset,
        .iconDelay = 200,
        .iconTint = platform::Color::controlAccent()});
}

void NativeOSD::showImage(std::uint32_t displayID, Control control, std::optional<std::string> icon) {
  platform::OSDManager* manager = platform::OSDManager::shared();
  if (!manager) return;
  const auto [osdImage, defaultIcon] = image(control, 1.0f);
  // No chiclet counts are passed, so the bezel shows only its image. The icon window uses the full
  // iconSize, regular weight and a 1 s delay.
  manager->showImage(static_cast<std::int64_t>(osdImage), displayID, priority, bezelFadeMilliseconds);
  showIconWindow(displayID, icon ? icon : defaultIcon, NativeOSD::iconSize, SymbolWeight::regular, 0, 1000,
                 std::nullopt);
}

void NativeOSD::showIconWindow(std::uint32_t displayID, std::optional<std::string> icon, double size,
                               SymbolWeight weight, double yOffset, std::uint32_t delay,
                               std::optional<platform::Color> tint) {
  // An empty symbol name shows no symbol: the same as none.
  if (!icon || icon->empty()) return orderOutWindowsOf(iconWindows(), displayID);
  // With no screen for the display no window is made, and older icon windows are left as they are.
  auto screen = platform::screenForDisplay(displayID);
  if (!screen) return;
  const auto& f = screen->frame;
  // Example: a 121-point icon on a screen at origin 0 with yOffset 0 has its bottom edge at 254 −
  // 60.5 = 193.5, so its centre lies on the base line. The extra half point is added horizontally.
  const platform::Rect frame{{f.minX() + f.size.width / 2 - size / 2 + 0.5, f.minY() + osdBaseHeight - size / 2 + yOffset},
                             {size, size}};
  auto window = makeOverlayWindow(frame);
  window->setFrame(frame, platform::Redraw::yes);
  window->orderFrontRegardless();

  // The symbol as the app's symbol builder names it, configured at the window's size.
  platform::Image symbol = platform::Image::symbol(*icon, "");
  // Only the builder's name is taken; size and weight always come from the configuration set just
  // below.
  if (auto built = GUI::symbolImage(*icon, "", GUI::SymbolMode::pane, {}, platform::Font::systemFontSize, 2.0)) symbol.name = built->name;
  platform::SymbolConfiguration configuration;
  configuration.pointSize = size;
  configuration.weight = weight;
  symbol.symbolConfiguration = configuration;
  auto view = std::make_shared<platform::ImageView>(platform::Rect{{0, 0}, {size, size}});
  view->image = symbol;
  view->imageScaling = platform::ImageScaling::proportionallyDown;
  // A tint also dims the image view to 0.8 alpha; untinted icons keep full alpha.
  if (tint) {
    view->contentTintColor = tint;
    view->setAlphaValue(iconAlphaWithTint);
  }
  // This tag is what orderOutWindowsOf matches, so a later window on this display can hide this
  // one.
  view->tag = displayID;
  window->setContentView(view);

  // The new window is added only after older ones are hidden, so it never hides itself.
  orderOutWindowsOf(iconWindows(), displayID);
  addAndScheduleFade(iconWindows(), window, delay);
}

void NativeOSD::showTextWindow(std::uint32_t displayID, std::optional<std::string> text, double fontSize,
                               SymbolWeight weight, double yOffset, std::uint32_t delay,
                               std::optional<platform::Color> color) {
  if (!text) return orderOutWindowsOf(textWindows(), displayID);
  auto screen = platform::screenForDisplay(displayID);
  if (!screen) return;
  auto label = platform::TextField::labelWithString(*text);
  label->font = platform::Font::systemFont(fontSize, weight);
  label->sizeToFit();
  // The label keeps its fitted height but always takes the fixed 400-point width, with its text
  // centred inside.
  label->setFrameSize({textWidth, label->frame().size.height});
  label->alignment = platform::TextAlignment::center;
  // Without a colour, secondary-label is resolved for the light (aqua) appearance whatever the
  // system's appearance is.
  label->textColor = color ? *color : platform::resolveColor(platform::NamedColor::secondaryLabel,
                                                             platform::AppearanceName::aqua);
  label->tag = displayID;
  const double height = label->frame().size.height;
  const auto& f = screen->frame;
  const platform::Rect frame{{f.minX() + f.size.width / 2 - textWidth / 2, f.minY() + osdBaseHeight - height / 2 + yOffset},
                             {textWidth, height}};
  auto window = makeOverlayWindow(frame);
  window->setFrame(frame, platform::Redraw::yes);
  window->orderFrontRegardless();
  window->setContentView(label);

  orderOutWindowsOf(textWindows(), displayID);
  addAndScheduleFade(textWindows(), window, delay);
}

void NativeOSD::dismissAllWindows() {
  // Windows are only ordered out. They keep their slots, and their pending fades still remove and
  // close them.
  for (WindowList* list : {&iconWindows(), &textWindows()}) {
    list->lock.wait();
    for (auto& [slot, window] : list->slots)
      if (window) window->orderOut();
    list->lock.signal();
  }
}

// Counts windows still holding a slot: shown, hidden or fading, until their fade completes.
std::size_t NativeOSD::iconWindowCount() { return iconWindows().slots.size(); }
std::size_t NativeOSD::textWindowCount() { return textWindows().slots.size(); }

void NativeOSD::resetWindows() {
  for (WindowList* list : {&iconWindows(), &textWindows()}) {
    list->lock.wait();
    // Windows are dropped from the lists without being ordered out or closed, and slot numbering
    // restarts at 0.
    list->slots.clear();
    list->next = 0;
    list->lock.signal();
  }
}

}  // namespace orvane
