// The console's hands on the sliders of a display: list them as the menu
// shows them, drag one as a person would, turn the scroll wheel over one;
// and on the sliders of the key window (a settings pane's), by identifier.
#include "console/console_sliders.h"

#include <algorithm>
#include <functional>
#include <set>

#include "base/app_state.h"
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_key_window.h"
#include "console/console_lines.h"
#include "console/console_menu.h"
#include "console/console_text.h"
#include "console/console_unheard_steps.h"
#include "controls/controller.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/resolution_slider.h"
#include "platform/sim/widgets.h"
#include "platform/widgets/application.h"
#include "platform/widgets/slider.h"
#include "ui/controller_slider.h"
#include "ui/generic_slider.h"
#include "ui/keen_slider.h"
#include "ui/menu_slider_items.h"
#include "virtual/stream_windows.h"

namespace orvane::console {

namespace {

// The slider whose bar is in the view (a menu item's row), if any.
std::shared_ptr<Slider> sliderInView(const std::shared_ptr<platform::View>& view) {
  if (!view) return nullptr;
  if (auto bar = std::dynamic_pointer_cast<KeenSlider>(view))
    return std::dynamic_pointer_cast<Slider>(bar->target.lock());
  for (auto& sub : view->subviews())
    if (auto slider = sliderInView(sub)) return slider;
  return nullptr;
}

// The setting that `slider` sets when it is one of the display's own stream
// sliders: its full-screen stream's underscan or its picture-in-picture
// window's transparency.
std::optional<std::string> streamSliderName(Display& display, const Slider& slider) {
  const auto& windows = streamWindows(display);
  if (windows.fullScreenStreamUnderscanSlider.get() == &slider)
    return std::string(rawValue(PrefKey::fullScreenWindowUnderscan));
  if (windows.pipWindowAlphaSlider.get() == &slider) return std::string(rawValue(PrefKey::pipWindowAlpha));
  return std::nullopt;
}

// Every slider row of the menu and its submenus, in the order they stand.
void collectMenuSliders(const platform::Menu& menu, std::vector<std::shared_ptr<Slider>>& out) {
  for (auto& item : menu.items()) {
    if (auto slider = sliderInView(item->view())) out.push_back(slider);
    if (item->submenu()) collectMenuSliders(*item->submenu(), out);
  }
}

}  // namespace

namespace {

using TakeSlider = std::function<bool(const std::string&, const std::shared_ptr<Slider>&)>;

// Hands the slider of each control of `controllers` (the device's own, or the
// app's for none) to `take`, named by its control, each once and with its
// row built, until it answers true; whether one was taken.
bool visitControllerSliders(const std::shared_ptr<Device>& device,
                            const std::map<Control, std::shared_ptr<Controller>>& controllers, std::set<Slider*>& seen,
                            const TakeSlider& take) {
  for (const auto& [control, controller] : controllers) {
    auto slider = sliderForControl(device, control);
    if (!slider || !seen.insert(slider.get()).second) continue;
    if (!slider->keenSlider) slider->makeView(false);
    if (take(describe(control), slider)) return true;
  }
  return false;
}

// Hands each of the display's sliders, named as displaySliders names them and
// in its order, to `take` until it answers true; the status menu is walked
// for the stream sliders only when none before them was taken.
void visitDisplaySliders(const std::shared_ptr<Display>& display, const TakeSlider& take) {
  std::set<Slider*> seen;
  if (visitControllerSliders(display, display->controller, seen, take)) return;
  auto resolution = display->resolutionSlider ? display->resolutionSlider : makeResolutionSliderForMenu(display);
  if (resolution && take("resolution", resolution)) return;
  // The stream sliders exist only as rows of the display's stream submenus,
  // made anew with the menu: a person reaches them there or not at all.
  if (auto status = statusItemWithMenu()) {
    std::vector<std::shared_ptr<Slider>> rows;
    collectMenuSliders(*status->menu, rows);
    for (auto& slider : rows)
      if (auto name = streamSliderName(*display, *slider); name && seen.insert(slider.get()).second)
        if (take(*name, slider)) return;
  }
}

}  // namespace

std::vector<std::pair<std::string, std::shared_ptr<Slider>>> displaySliders(const std::shared_ptr<Display>& display) {
  std::vector<std::pair<std::string, std::shared_ptr<Slider>>> out;
  visitDisplaySliders(display, [&out](const std::string& name, const std::shared_ptr<Slider>& slider) {
    out.emplace_back(name, slider);
    return false;
  });
  return out;
}

std::optional<std::string> sliderControlName(const Slider& slider) {
  if (auto* c = dynamic_cast<const ControllerSlider*>(&slider)) return describe(c->control);
  if (dynamic_cast<const ResolutionSlider*>(&slider)) return "resolution";
  for (auto& display : allDisplays())
    if (auto name = streamSliderName(*display, slider)) return name;
  return std::nullopt;
}

std::string sliderItemNote(const platform::MenuItem& item) {
  auto slider = sliderInView(item.view());
  auto name = slider ? sliderControlName(*slider) : std::nullopt;
  return name ? " control=" + *name : std::string();
}

namespace {

// Where the status menu has the slider's row: "menu=yes" (shown), "menu=hidden"
// (there, hidden now: its entry collapsed, or among the more options) or
// "menu=no", then " submenu="TITLE"" when a submenu of its entry holds it.
std::string menuPlace(const Slider& slider) {
  auto status = statusItemWithMenu();
  if (!status) return "menu=no";
  std::function<std::string(const platform::Menu&)> search = [&](const platform::Menu& menu) -> std::string {
    for (auto& item : menu.items()) {
      if (item->view() && sliderInView(item->view()).get() == &slider) {
        std::string place = itemShows(item) ? "menu=yes" : "menu=hidden";
        auto top = parentItem(*item);
        while (top && parentItem(*top)) top = parentItem(*top);
        if (top) place += " submenu=" + quotedText(top->displayedTitle());
        return place;
      }
      if (item->submenu())
        if (auto place = search(*item->submenu()); !place.empty()) return place;
    }
    return "";
  };
  auto place = search(*status->menu);
  return place.empty() ? "menu=no" : place;
}

// " muted" for a slider whose companion control (a volume's mute) is on: its
// knob stands at the minimum and its box shows 0 % whatever the value.
std::string companionText(const Slider& slider) {
  auto* c = dynamic_cast<const ControllerSlider*>(&slider);
  if (!c || c->iconClickToggleControl != Control::mute) return "";
  auto controller = c->controller.lock();
  auto value = controller ? controller->getValue(Control::mute) : std::nullopt;
  return value && std::holds_alternative<bool>(*value) && std::get<bool>(*value) ? " muted" : "";
}

// The word that names the app's own sliders where a display ID would stand:
// those of its app-wide controllers (Night Shift's strength), which the
// status menu's Tools entry holds.
constexpr std::string_view kAppSliders = "tools";

// Whose sliders a command works: a display's, or (no display) the app's own.
struct SliderOwner {
  std::shared_ptr<Display> display;
  std::string argument;  // as typed: the display ID or "tools"
};

// The app's own sliders, in the order of its controllers' controls (see visitDisplaySliders).
void visitAppSliders(const TakeSlider& take) {
  if (!app) return;
  std::set<Slider*> seen;
  visitControllerSliders(nullptr, app->controller, seen, take);
}

void visitSliders(const SliderOwner& owner, const TakeSlider& take) {
  if (owner.display)
    visitDisplaySliders(owner.display, take);
  else
    visitAppSliders(take);
}

// The display an ID argument names, or the app for "tools"; nothing, after
// printing why, for an ID the app has no display of.
std::optional<SliderOwner> sliderOwner(Console& console, const std::string& text) {
  if (text == kAppSliders) return SliderOwner{nullptr, text};
  auto id = console.displayArgument(text);
  if (!id) return std::nullopt;
  auto display = displayWithID(*id);
  if (!display) {
    console.noAppDisplay(text);
    return std::nullopt;
  }
  return SliderOwner{display, text};
}

std::shared_ptr<Slider> namedSlider(const SliderOwner& owner, const std::string& name) {
  std::shared_ptr<Slider> found;
  visitSliders(owner, [&](const std::string& control, const std::shared_ptr<Slider>& slider) {
    if (control == name) found = slider;
    return found != nullptr;
  });
  return found;
}

// The slider of `owner` a name that is none of them may have meant: one whose
// name holds it (any case) or is a slip of a letter or two away, the one the
// menu shows first.
std::optional<std::string> nearestSliderName(const SliderOwner& owner, const std::string& name) {
  auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  std::optional<std::string> nearest;
  bool nearestShown = false;
  visitSliders(owner, [&](const std::string& control, const std::shared_ptr<Slider>& slider) {
    if (lower(control).find(lower(name)) == std::string::npos && editDistance(name, control) > slipOf(name))
      return false;
    const bool shown = menuPlace(*slider) == "menu=yes";
    if (!nearest || (shown && !nearestShown)) {
      nearest = control;
      nearestShown = shown;
    }
    return false;
  });
  return nearest;
}

std::shared_ptr<Slider> findSlider(Console& console, const SliderOwner& owner, const std::string& name) {
  if (auto found = namedSlider(owner, name)) return found;
  const std::string see = "see sliders " + owner.argument;
  if (!owner.display) {
    console.error("the app has no slider " + quotedText(name) + " of its own (" + see + ")");
    return nullptr;
  }
  std::string why = "display " + std::to_string(owner.display->identifier) + " has no slider " + quotedText(name);
  if (namedSlider(SliderOwner{nullptr, std::string(kAppSliders)}, name))
    why += ": it is the app's own, in the status menu's Tools (slide " + std::string(kAppSliders) + " " + name +
           " VALUE; see sliders " + std::string(kAppSliders) + ")";
  else if (const auto nearest = nearestSliderName(owner, name))
    why += " (did you mean " + *nearest + "? " + see + ")";
  else
    why += " (" + see + ")";
  console.error(why);
  return nullptr;
}

// The values a slider takes, as `slide` gives them: a control's range, a
// resolution slider's entry indexes, a stream slider's range.
struct ValueRange {
  double minValue = 0;
  double maxValue = 0;
};

ValueRange valueRange(const Slider& slider) {
  if (auto* c = dynamic_cast<const ControllerSlider*>(&slider)) return {c->minValue, c->maxValue};
  if (auto* g = dynamic_cast<const GenericSlider*>(&slider)) return {g->minValue, g->maxValue};
  if (auto* r = dynamic_cast<const ResolutionSlider*>(&slider)) return {double(r->minValue), double(r->maxValue)};
  return {};
}

// Where a slide of the slider `name` puts `value` (typed as `text`): the
// nearest end of the range when it lies outside it, and then `note` says so.
double heldInRange(double value, const std::string& text, const std::string& name, const ValueRange& range,
                   std::optional<std::string>& note) {
  const double held = std::clamp(value, range.minValue, range.maxValue);
  if (held != value)
    note = text + " is outside the range of " + name + " (" + plainNumber(range.minValue) + " to " +
           plainNumber(range.maxValue) + "): held at " + plainNumber(held);
  return held;
}

enum class ShowRange { no, yes };

// A slider's value as its line shows it.
std::string sliderValueText(const Slider& slider) {
  if (auto* c = dynamic_cast<const ControllerSlider*>(&slider)) {
    // The app-wide night-shift controller leaves its slider as it is when it
    // sets the strength: what the slider shows is where its knob stands.
    const auto owner = c->controller.lock();
    if (owner && owner->device.expired() && c->keenSlider)
      return plainNumber(valueAtKnob(c->keenSlider->floatValue(), c->minValue, c->maxValue));
    return plainNumber(c->value);
  }
  if (auto* r = dynamic_cast<const ResolutionSlider*>(&slider)) return std::to_string(r->value);
  // A generic slider hands its value to its owner: the value is where its knob stands.
  if (auto* g = dynamic_cast<const GenericSlider*>(&slider); g && g->keenSlider)
    return plainNumber(valueAtKnob(g->keenSlider->floatValue(), g->minValue, g->maxValue));
  return "";
}

// A step of a display's slider as it began: the display's DDC/CI values, the
// slider's value and the settings.
struct SliderStep {
  std::vector<std::uint32_t> display;  // none for the app's own slider
  const Slider* slider = nullptr;
  DDCControlValues ddc;
  std::string value;
  SettingsMark settings;

  SliderStep(const SliderOwner& owner, const Slider& moved)
      : display(owner.display ? std::vector<std::uint32_t>{owner.display->identifier} : std::vector<std::uint32_t>{}),
        slider(&moved),
        ddc(ddcControlValues(display)),
        value(sliderValueText(moved)) {}

  // The lines naming the display when none of the step's writes reach its
  // monitor. A smoothed control's slider that moved counts as moved: its
  // controller eases the display towards the value, which it does not while
  // the Mac sleeps.
  std::vector<std::string> unheardLines(std::string_view step) const {
    auto moved = SliderMoved::no;
    if (auto* c = dynamic_cast<const ControllerSlider*>(slider); c && sliderValueText(*slider) != value)
      if (const auto controller = c->controller.lock()) {
        const auto& smoothed = controller->smoothedControls();
        if (std::find(smoothed.begin(), smoothed.end(), c->control) != smoothed.end()) moved = SliderMoved::yes;
      }
    if (display.empty()) return {};
    return unheardStepLines(ddc, ddcControlValues(display), display, step, StepShown::slider, moved);
  }
};

// `slider CONTROL value=V [min=MIN max=MAX] left="TEXT" right="TEXT" enabled|disabled [muted]`.
std::string sliderLine(const std::string& control, const Slider& slider, ShowRange showRange = ShowRange::no) {
  std::string value = sliderValueText(slider);
  if (showRange == ShowRange::yes) {
    const auto range = valueRange(slider);
    value += " min=" + plainNumber(range.minValue) + " max=" + plainNumber(range.maxValue);
  }
  const bool enabled = slider.keenSlider && slider.keenSlider->isEnabled;
  return "slider " + control + " value=" + value +
         " left=" + quotedText(slider.valueBoxLeft ? slider.valueBoxLeft->stringValue : "") +
         " right=" + quotedText(slider.valueBoxRight ? slider.valueBoxRight->stringValue : "") +
         (enabled ? " enabled" : " disabled") + companionText(slider);
}

// Each slider's line with its range, then where the menu has it: `menu=yes|hidden|no [submenu="TITLE"]`.
bool sliders(Console& console, const Args& args) {
  const auto owner = sliderOwner(console, args[0]);
  if (!owner) return false;
  std::vector<std::string> lines;
  visitSliders(*owner, [&lines](const std::string& control, const std::shared_ptr<Slider>& slider) {
    lines.push_back(sliderLine(control, *slider, ShowRange::yes) + " " + menuPlace(*slider));
    return false;
  });
  if (lines.empty()) console.print("no sliders");
  for (const auto& line : lines) console.print(line);
  return true;
}

// `dots intensity=I LETTER@POSITION ...`: the dots the bar's cell draws now
// (while the knob is dragged, or always when it shows them always), "-" for
// a dot without a letter; nothing when it draws none.
std::optional<std::string> dotsLine(const KeenSlider& bar) {
  auto cell = bar.keenCell();
  if (!cell || cell->dotLocations.empty() || !(cell->isTracking || cell->dotShowAlways)) return std::nullopt;
  std::string line = "dots intensity=" + plainNumber(cell->trackingDotIntensity);
  for (const auto& dot : cell->dotLocations)
    line += " " + (dot.letter && !dot.letter->empty() ? *dot.letter : std::string("-")) + "@" + plainNumber(dot.location);
  return line;
}

// `slide ID VALUE`: the key window's slider with that identifier (or name), dragged to VALUE.
bool slideInKeyWindow(Console& console, const Args& args) {
  auto value = parseNumber(args[1]);
  if (!value) return console.error(quotedText(args[1]) + " is not a number");
  auto window = platform::Application::shared()->keyWindow();
  if (!window) return console.error("no key window");
  auto found = findInWindow(*window, args[0], [](const platform::Control& c) {
    return dynamic_cast<const platform::Slider*>(&c) != nullptr;
  });
  if (!found) return console.error(found.error());
  auto slider = std::dynamic_pointer_cast<platform::Slider>(*found);
  if (!slider) return console.error("no slider " + quotedText(args[0]) + " in the key window");
  std::optional<std::string> note;
  const double at = heldInRange(*value, args[1], args[0], {slider->minValue(), slider->maxValue()}, note);
  const SettingsMark settings;
  if (!platform::sim::slide(*slider, at)) return console.error("the slider " + args[0] + " is disabled");
  console.settle();
  console.print("slider " + args[0] + " value=" + plainNumber(slider->doubleValue()) + settings.notSavedTail());
  if (note) console.print(*note);
  return true;
}

bool slide(Console& console, const Args& args) {
  if (args.size() == 2) return slideInKeyWindow(console, args);
  if (args.size() == 4 || (args.size() == 5 && args[3] != "hold")) return console.usageError("slide");
  std::optional<double> held;
  if (args.size() == 5 && !(held = parseSeconds(args[4])))
    return console.error(quotedText(args[4]) + " is not a number of seconds");
  const auto owner = sliderOwner(console, args[0]);
  if (!owner) return false;
  auto value = parseNumber(args[2]);
  if (!value) return console.error(quotedText(args[2]) + " is not a number");
  auto slider = findSlider(console, *owner, args[1]);
  if (!slider) return false;
  // The knob goes where the value lies: a control's value in its range, a
  // resolution's entry index; a value beyond the range goes to its end.
  const ValueRange range = valueRange(*slider);
  std::optional<std::string> note;
  const double at = heldInRange(*value, args[2], args[1], range, note);
  double knob = at;
  if (dynamic_cast<ControllerSlider*>(slider.get()) || dynamic_cast<GenericSlider*>(slider.get()))
    knob = knobPosition(static_cast<float>(at), static_cast<float>(range.minValue), static_cast<float>(range.maxValue));
  if (auto* r = dynamic_cast<ResolutionSlider*>(slider.get()); r && r->isMagnifier)
    knob = slider->keenSlider->maxValue() - at;
  const auto bar = slider->keenSlider;
  // A display none of the slide's writes reach is named after what the
  // slider shows (the slide steps its own display alone).
  const SliderStep step(*owner, *slider);
  if (!held) {
    if (!platform::sim::slide(*bar, knob)) return console.error("the slider " + args[1] + " is disabled");
    // The work the move queued runs with the next moves of this slider, or
    // before the next line that is not one.
    console.leaveDragUnsettled(args[0], args[1]);
    console.print(sliderLine(args[1], *slider) + step.settings.notSavedTail());
    if (note) console.print(*note);
    for (const auto& line : step.unheardLines("slide")) console.print(line);
    return true;
  }
  // Held still with the mouse down: the app runs on meanwhile (a long press
  // fires), and what the row shows just before letting go is printed first.
  if (!platform::sim::holdSlider(*bar, knob)) return console.error("the slider " + args[1] + " is disabled");
  console.letTimePass(*held);
  console.print(sliderLine(args[1], *slider) + " held");
  if (auto dots = dotsLine(*bar)) console.print(*dots);
  platform::sim::releaseSlider(*bar);
  console.settle();
  console.print(sliderLine(args[1], *slider) + step.settings.notSavedTail());
  if (note) console.print(*note);
  for (const auto& line : step.unheardLines("slide")) console.print(line);
  return true;
}

bool scroll(Console& console, const Args& args) {
  const auto owner = sliderOwner(console, args[0]);
  if (!owner) return false;
  auto delta = parseNumber(args[2]);
  if (!delta) return console.error(quotedText(args[2]) + " is not a number");
  auto slider = findSlider(console, *owner, args[1]);
  if (!slider) return false;
  const SliderStep step(*owner, *slider);
  platform::sim::scroll(*slider->keenSlider, 0, *delta);
  console.settle();
  console.print(sliderLine(args[1], *slider) + step.settings.notSavedTail());
  for (const auto& line : step.unheardLines("scroll")) console.print(line);
  return true;
}

}  // namespace

const std::vector<Command>& sliderCommands() {
  static const std::vector<Command> part = {
      {"sliders", "ID|tools",
       "a display's sliders (its stream submenus' fullScreenWindowUnderscan and pipWindowAlpha last), or with tools "
       "the app's own (blueLight: Night Shift's strength, in Tools > System Colors): control, value, range (min=, "
       "max=), value boxes, enabled, muted, and whether the menu shows it (menu=yes), holds it hidden now "
       "(menu=hidden) or has it not (menu=no), and the submenu that holds it (submenu=\"TITLE\")",
       sliders, NeedsApp::yes, WhileAlertOpen::refused, 1, 1},
      {"slide", "ID|tools CONTROL VALUE [hold SECONDS] | ID VALUE",
       "drag a display's slider, or with tools one of the app's own (slide tools blueLight 0.8), to VALUE (a "
       "resolution slider's: the entry index; beyond the range, held at its end and said so); hold keeps the mouse "
       "down that long; a display none of whose writes reach its monitor, or that the app leaves as it is while the "
       "Mac sleeps, is named and why; a CONTROL it has not names the slider meant; with two arguments, the key "
       "window's slider of that identifier",
       slide, NeedsApp::yes, WhileAlertOpen::refused, 2, 5},
      {"scroll", "ID|tools CONTROL DELTA",
       "turn the scroll wheel over a display's slider, or one of the app's own (up is positive); a display none of "
       "whose writes reach its monitor is named and why, as for slide",
       scroll,
       NeedsApp::yes, WhileAlertOpen::refused, 3, 3},
  };
  return part;
}

}  // namespace orvane::console
