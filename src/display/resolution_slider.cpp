/*
 * Builds and drives the status-menu resolution slider. make builds the view, then reload takes the
 * stops from the display, sets the bar range, dots and options, and places the knob through
 * setValue. Each drag reaches sliderMoved, which holds the knob on nearby dots, rewrites the value
 * boxes and re-arms the long-press timer. On mouse up it applies the mode. The delayed
 * longPressToggleFavorite calls act only while their token still matches longPressToken. In
 * magnification mode, barValue and indexAtKnob convert between entry indices and the mirrored bar
 * positions.
 */
#include "display/resolution_slider.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/app_state.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/mode_switch_aftermath.h"
#include "platform/core/dispatch.h"
#include "platform/input/events.h"
#include "platform/widgets/named_colors.h"

namespace orvane {
namespace {

bool isMouseUp(const std::optional<platform::Event>& e) {
  return e && (e->type == platform::EventType::leftMouseUp || e->type == platform::EventType::rightMouseUp);
}

bool isMouseDragged(const std::optional<platform::Event>& e) {
  return e && (e->type == platform::EventType::leftMouseDragged || e->type == platform::EventType::rightMouseDragged);
}

// A favourite's number from a dot letter; none unless the whole letter is a decimal integer.
std::optional<std::int64_t> favoriteNumber(const std::optional<std::string>& letter) {
  const std::string text = letter.value_or("");
  std::int64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Besides an empty or non-numeric letter, trailing characters also give none: for "2a" the parse
  // stops after the 2, so end falls short of the text's end.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Between the short and the long value text: a space, a middle dot and a space.
constexpr const char* kSeparator = " \u00B7 ";

}  // namespace

std::shared_ptr<ResolutionSlider> ResolutionSlider::make(const std::shared_ptr<Display>& display, std::string label) {
  if (!display) return nullptr;
  std::shared_ptr<ResolutionSlider> slider(new ResolutionSlider(std::move(label)));
  slider->display = display;
  slider->buildView();
  slider->reload();
  // A slider with fewer than two stops has nothing to slide between, so the fully built slider is
  // dropped and the caller gets null.
  if (slider->sliderResolutions.size() < 2) return nullptr;
  return slider;
}

std::shared_ptr<ResolutionSlider> makeResolutionSliderForMenu(const std::shared_ptr<Display>& display) {
  // A mirror target gets no slider of its own, so the display's resolutionSlider is left
  // untouched.
  if (!display || display->mirroring.isMirrorTarget) return nullptr;
  auto slider = ResolutionSlider::make(display, "Resolution:");
  if (!slider) return nullptr;
  display->resolutionSlider = slider;
  return slider;
}

void ResolutionSlider::buildView() {
  // The bar starts with a range of 0 to 0. make calls reload after buildView, and reload sets the
  // real maximum.
  auto bar = KeenSlider::make(0, 0, 0, shared_from_this(), platform::Action("valueChanged:"));
  const double barHeight = bar->frame().size.height;
  bar->setFrame(platform::Rect::make(14, 3, 225, barHeight));
  // The wheel does not walk the resolutions.
  bar->isScrollWheel = false;
  keenSlider = bar;

  std::shared_ptr<platform::TextField> caption;
  double extra = 0;
  if (!label.empty() && appPrefsBool(PrefKey::showSliderLabels)) {
    caption = platform::TextField::labelWithString(label);
    caption->setFrame(platform::Rect::make(14, barHeight + 7, 195, 12));
    caption->font = platform::Font::systemFont(11);
    caption->isEditable = false;
    caption->textColor = platform::resolveColor(platform::NamedColor::systemGray, caption->effectiveAppearance());
    // The extra 10 points make the container tall enough for the caption below the bar.
    extra = 10;
  }
  auto container = std::make_shared<platform::View>(platform::Rect::make(12, 8, 225 + 24, barHeight + 9 + extra));
  icon = std::make_shared<ClickThruImageView>(platform::Rect::make(18 + xLegacyOffset, 12 + yLegacyOffset, 15, 15));
  icon->contentTintColor = platform::Color{0, 0, 0, 0.6};
  setIconSymbol("rectangle.stack");
  valueBoxLeft = makeValueBox(platform::Rect::make(36 + xLegacyOffset, 13 + yLegacyOffset, 195, 12),
                              platform::TextAlignment::left);
  // Both value boxes cover the same 195-point strip, one left-aligned and one right-aligned. This
  // lets updateValueText put text at either end of the bar.
  valueBoxRight = makeValueBox(platform::Rect::make(36, 13 + yLegacyOffset, 195, 12), platform::TextAlignment::right);
  container->addSubview(bar);
  container->addSubview(icon);
  if (caption) container->addSubview(caption);
  container->addSubview(valueBoxLeft);
  container->addSubview(valueBoxRight);
  view = container;
}

int ResolutionSlider::indexAtKnob() const {
  if (!keenSlider) return value;
  // In magnification mode the bar runs backwards. With a maximum of 9 and the knob at 2.7, the
  // entry is trunc(6.3) = 6.
  const double at = isMagnifier ? keenSlider->maxValue() - keenSlider->doubleValue() : keenSlider->doubleValue();
  return static_cast<int>(std::trunc(at));
}

double ResolutionSlider::barValue(int index) const {
  // Inverse of indexAtKnob. In magnification mode with a maximum of 9, entry 6 sits at bar value
  // 3.
  return isMagnifier && keenSlider ? keenSlider->maxValue() - index : index;
}

void ResolutionSlider::reload() {
  auto owner = display.lock();
  if (!owner) return;
  auto [entries, active] = owner->resolutionSliderEntries();
  sliderResolutions = std::move(entries);
  const int count = static_cast<int>(sliderResolutions.size());
  // A percentage is shown only for lists of 12 or more stops, and only when neither preference
  // turns it off.
  isShowPercentage = !appPrefsBool(PrefKey::doNotUsePercentageForResolutionSlider) &&
                     !appPrefsBool(PrefKey::doNotRestrictResolutionToNativeInSlider) && count >= 12;
  isShowValue = !appPrefsBool(PrefKey::doNotUseCurrentValueForResolutionSlider);
  isMagnifier = isShowPercentage && appPrefsBool(PrefKey::resolutionSliderAsMagnificationLevel);
  if (icon) setIconSymbol(isMagnifier ? "plus.magnifyingglass" : "rectangle.stack");
  minValue = 0;
  maxValue = count - 1;
  if (keenSlider) {
    keenSlider->setMinValue(0);
    // An empty list makes maxValue -1, so the bar's maximum is clamped to 0.
    keenSlider->setMaxValue(std::max(maxValue, 0));
  }
  updateDots();
  value = static_cast<int>(active);
  setValue(static_cast<int>(active));
}

void ResolutionSlider::updateDots() {
  if (appPrefsBool(PrefKey::disableSliderDots)) return;
  std::vector<KeenSliderCell::Dot> dots;
  // An empty or one-entry list has no places for dots.
  for (int i = 0; maxValue > 0 && i <= maxValue && inList(i); ++i) {
    const auto& entry = sliderResolutions[static_cast<std::size_t>(i)];
    if (!entry.text) continue;
    // A dot's location is a fraction of the bar. With maxValue 10, entry 3 lies at 0.3, or at 0.7
    // when mirrored.
    const float location = isMagnifier ? static_cast<float>(maxValue - i) / static_cast<float>(maxValue)
                                        : static_cast<float>(i) / static_cast<float>(maxValue);
    dots.push_back({location, entry.letter});
  }
  if (auto cell = keenSlider ? keenSlider->keenCell() : nullptr) {
    cell->dotLocations = std::move(dots);
    cell->dotShowAlways = appPrefsBool(PrefKey::showSliderDotsAlways);
  }
}

void ResolutionSlider::updateIconAlpha() {
  if (!keenSlider || !icon) return;
  auto cell = keenSlider->keenCell();
  const bool dotNearIcon = cell && std::any_of(cell->dotLocations.begin(), cell->dotLocations.end(),
                                               [](const KeenSliderCell::Dot& d) { return d.location < 0.06f; });
  const double maximum = keenSlider->maxValue();
  if (dotNearIcon && maximum > 0)
    icon->setAlphaValue(std::min(8 * keenSlider->doubleValue() / maximum, 1.0));
  else
    icon->setAlphaValue(1.0);
}

void ResolutionSlider::stickToDot(bool force) {
  if (appPrefsBool(PrefKey::disableSliderDots) || !keenSlider) return;
  const double maximum = keenSlider->maxValue();
  const float pos = static_cast<float>(isMagnifier ? maximum - keenSlider->doubleValue() : keenSlider->doubleValue());
  const int index = static_cast<int>(std::trunc(pos));
  // The tolerance is measured in entry units and grows with the list. A maximum of 25 gives 25 ×
  // 0.02 = 0.5 of a stop.
  const float tolerance = static_cast<float>(maximum) * stickTolerance;
  // The capture zone lies only on the far side of the dot.
  if (inList(index) && sliderResolutions[static_cast<std::size_t>(index)].text &&
      (pos - static_cast<float>(index) <= tolerance || force))
    stickValue = index;
  // stickValue persists between calls, so a dot caught earlier is still held here when the current
  // position has no labelled entry.
  if (!stickValue) return;
  // The knob stays on the dot until the mouse has moved more than the tolerance away.
  if (std::fabs(pos - static_cast<float>(value)) <= tolerance || force)
    keenSlider->setDoubleValue(barValue(*stickValue));
  else
    stickValue.reset();
}

void ResolutionSlider::sliderMoved(KeenSlider& sender) {
  // Moves are ignored while the app sleeps or while a display reconfiguration is running.
  if (app && (app->isSleep || (app->displayReconfigurationToken && !app->displayReconfigurationToken->isIdle())))
    return;
  // Holds this slider alive for the rest of the call, since the mode switch below may rebuild the
  // menu that owns it.
  auto keep = shared_from_this();
  stickToDot(false);
  updateIconAlpha();
  const double at = isMagnifier ? sender.maxValue() - sender.doubleValue() : sender.doubleValue();
  const int index = static_cast<int>(std::trunc(at));
  value = index;
  if (!inList(index)) return;
  const DisplayResolutionSlider entry = sliderResolutions[static_cast<std::size_t>(index)];
  updateValueText(entry);
  // Every move re-arms the long-press timer with a new token, so a favourite is edited only after
  // the knob has stayed still for the whole delay.
  longPressToggleFavorite(0, false);
  // While the mouse is held down, a move only updates the text. The mode is applied only on
  // release.
  if (!isMouseUp(platform::currentEvent())) return;

  // Let go: the pending long press is disarmed and the display takes the mode.
  longPressToken.lastAccess = platform::secondsSinceReferenceDate();
  // Clearing the token value makes every pending timer fail its token check.
  longPressToken.value.reset();
  if (icon) icon->setAlphaValue(1.0);
  if (app) app->closeStatusMenu();
  auto owner = display.lock();
  if (!owner) return;
  // Choosing the current mode only refreshes the menu. afterModeSwitch still runs in both cases.
  if (entry.resolution.displayModeNumber == owner->resolutionModeNumber) {
    if (app) app->updateMenu();
  } else {
    owner->setResolution(entry.resolution.displayModeNumber, KeepProtections::no);
  }
  afterModeSwitch(*owner);
}

void ResolutionSlider::storeFavorite(Display& owner, std::int64_t number, const DisplayResolutionSlider& entry) {
  DisplayResolutionFavorite favorite;
  favorite.resolution = entry.resolution;
  favorite.perfectMatch = true;
  favorite.actionableDisplayNumber = entry.resolution.displayModeNumber;
  // Any favourite already stored under this number is overwritten.
  owner.resolutionFavorites[number] = favorite;
  owner.saveResolutionFavorites();
}

void ResolutionSlider::longPressToggleFavorite(std::int64_t token, bool quickRepeat) {
  if (appPrefsBool(PrefKey::disableSliderDots) || appPrefsBool(PrefKey::disableEditFvoritesViaSlider)) return;
  if (token == 0) {
    // Arming: a timer that acts only if nothing has superseded it by then.
    longPressToken.lastAccess = platform::secondsSinceReferenceDate();
    // The token counts up. If the value was 4, this timer carries 5, and any later arming makes 6,
    // so the timer carrying 5 returns at the check below.
    const std::int64_t armed = longPressToken.value.value_or(0) + 1;
    longPressToken.value = armed;
    auto self = std::static_pointer_cast<ResolutionSlider>(shared_from_this());
    platform::mainQueue().asyncAfter(quickRepeat ? kLongPressRepeatDelay : kLongPressDelay,
                                     [self, armed] { self->longPressToggleFavorite(armed, false); });
    return;
  }
  longPressToken.lastAccess = platform::secondsSinceReferenceDate();
  if (!longPressToken.value || *longPressToken.value != token) return;
  if (!keenSlider) return;
  auto keep = shared_from_this();
  const int index = indexAtKnob();
  value = index;
  if (!inList(index)) return;
  auto owner = display.lock();
  if (!owner) return;
  auto cell = keenSlider->keenCell();
  const DisplayResolutionSlider entry = sliderResolutions[static_cast<std::size_t>(index)];
  if (entry.isFavorite) {
    // Only while the dots are shown at more than half strength.
    const auto n = favoriteNumber(entry.letter);
    if (cell && cell->trackingDotIntensity > 0.5 && n) {
      owner->resolutionFavorites.erase(*n);
      owner->saveResolutionFavorites();
      // The favourite moves to the next free number above its own, or goes.
      bool moved = false;
      // Example: favourite 3 moves to 4 if 4 is free, otherwise to 5. Favourite 5, or favourite 3
      // when 4 and 5 are both taken, is only removed.
      for (std::int64_t k = *n + 1; *n < 5 && k <= 5 && !moved; ++k)
        if (!owner->resolutionFavorites.contains(k)) {
          storeFavorite(*owner, k, entry);
          moved = true;
        }
      // The knob is released so it is not held on the dot that was just removed.
      if (!moved) stickValue.reset();
      // The entries are read again so that their letters and favourite marks show the edit.
      sliderResolutions = owner->resolutionSliderEntries().first;
    }
  } else {
    // A new favourite takes the lowest free number from 1 to 5. When all five are taken, nothing
    // is stored.
    for (std::int64_t k = 1; k <= 5; ++k)
      if (!owner->resolutionFavorites.contains(k)) {
        storeFavorite(*owner, k, entry);
        sliderResolutions = owner->resolutionSliderEntries().first;
        break;
      }
  }
  // Forcing the hold keeps the knob on the edited entry even when it sits beyond the tolerance.
  stickToDot(true);
  updateDots();
  updateIconAlpha();
  if (cell) cell->trackingDotIntensity = 1.0;
  keenSlider->setNeedsDisplay();
  if (maxValue > 0)
    keenSlider->pulse(static_cast<float>(barValue(index)) / static_cast<float>(maxValue));
  // Emptying the long text makes the size comparison in updateValueText fail, so the entry's new
  // label is picked up.
  resolutionStringLong = "";
  if (inList(value)) updateValueText(sliderResolutions[static_cast<std::size_t>(value)]);
  // The timer is re-armed with the shorter delay. Holding still therefore keeps moving the
  // favourite up one number each time the timer fires.
  longPressToggleFavorite(0, true);
}

void ResolutionSlider::setValue(int index) {
  value = index;
  if (keenSlider) keenSlider->setDoubleValue(barValue(index));
  if (inList(index)) updateValueText(sliderResolutions[static_cast<std::size_t>(index)]);
}

void ResolutionSlider::updateValueText(const DisplayResolutionSlider& entry) {
  if (!keenSlider) return;
  const auto& r = entry.resolution;
  if (isShowValue) {
    const std::string size = std::to_string(r.width) + "x" + std::to_string(r.height);
    // A label shows only once the knob has been dragged onto a labelled entry.
    if (isMouseDragged(platform::currentEvent())) {
      // Arriving by drag onto a labelled stop shows its label. While the long text already equals
      // this entry's size, the size stays.
      if (resolutionStringLong != size) resolutionStringLong = entry.text.value_or(size);
    } else {
      resolutionStringLong = size;
    }
  }
  if (isShowPercentage && r.width > 0 && r.height > 0) {
    auto owner = display.lock();
    const float ew = static_cast<float>(r.width), eh = static_cast<float>(r.height);
    auto base = [&](std::int32_t w, std::int32_t h) {
      // When the reference mode's aspect ratio is within 0.1 of the entry's, widths are compared.
      // With a default of 1440x900 and an entry of 1920x1200, the result is 1920 / 1440 × 100 =
      // 133%.
      return std::fabs(static_cast<float>(w) / static_cast<float>(h) - ew / eh) < 0.1f ? static_cast<float>(w)
                                                                                        : static_cast<float>(h);
    };
    auto fallback = [&] {
      // The fallback width is the last stop's width, halved while the current mode is HiDPI. It is
      // 1080 when the list is empty.
      std::int64_t w = sliderResolutions.empty() ? 1080 : sliderResolutions.back().resolution.width;
      if (owner && owner->currentMode.isHiDPI) w >>= 1;
      return static_cast<float>(w);
    };
    // A native or default size of 0 or below is one the display did not report.
    float p;
    const DisplayReferenceModes ref = owner ? owner->referenceModes : DisplayReferenceModes{};
    if (isMagnifier) {
      const bool known = owner && ref.nativeWidth > 0 && ref.nativeHeight > 0 && !owner->isDummy;
      // A zoom level is native over entry. A native width of 2880 and an entry width of 1440 give
      // 200%.
      p = (known ? base(ref.nativeWidth, ref.nativeHeight) : fallback()) / ew * 100.0f;
    } else {
      const bool known = owner && ref.defaultWidth > 0 && ref.defaultHeight > 0 && !owner->isDummy;
      p = ew / (known ? base(ref.defaultWidth, ref.defaultHeight) : fallback()) * 100.0f;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", static_cast<double>(p));
    resolutionStringShort = text;
  }
  // The text stands away from the knob.
  const double f = keenSlider->doubleValue(), m = keenSlider->maxValue();
  std::string left, right;
  // When only one text is present, it goes on the side away from the knob: the right side while
  // the knob is in the bar's lower half.
  if (resolutionStringShort.empty() || resolutionStringLong.empty()) {
    const std::string text = resolutionStringShort + resolutionStringLong;
    (f < m * 0.5 ? right : left) = text;
  } else if (f < m * 0.33) {
    right = resolutionStringShort + kSeparator + resolutionStringLong;
  } else if (f < m * 0.63) {
    left = resolutionStringShort;
    right = resolutionStringLong;
  } else {
    left = resolutionStringShort + kSeparator + resolutionStringLong;
  }
  if (valueBoxLeft) valueBoxLeft->stringValue = left;
  if (valueBoxRight) valueBoxRight->stringValue = right;
}

}  // namespace orvane
