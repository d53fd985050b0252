/*
 * Builds the "Image Adjustments" and "DDC Control" submenus of a display's entry. Each appends the
 * display's sliders for controls the entry does not already show, then action items tagged with
 * the display's tagNumber. The image submenu counts the colour sliders it added: that count
 * decides whether the submenu exists and whether it gets a reset item and an HDR-clipping warning.
 * The DDC submenu needs a DDC controller and leaves out the power, backlight and factory-reset
 * items whose controls are marked unavailable. It also nests a quick-configuration menu whose
 * radio items are on only when every control of a group shares the same neutral value or scale.
 */
#include "menu/adjustment_submenus.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "base/prefs.h"
#include "controls/color.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/color_ddc_actions.h"
#include "menu/submenu_parent.h"
#include "platform/graphics/screens.h"
#include "platform/system/system_info.h"
#include "ui/controller_slider.h"
#include "ui/gui_menu_items.h"
#include "ui/menu_slider_items.h"

namespace orvane {
namespace {

bool contains(const std::vector<Control>& controls, Control control) {
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// Appends the slider of the display's control, when it has one; whether it did.
bool addSlider(platform::Menu& menu, const std::shared_ptr<Display>& display, Control control) {
  auto slider = sliderForControl(display, control);
  addSliderItemToMenu(menu, slider, false);
  // The result counts only a slider that exists, so callers can tell an empty section from a
  // filled one.
  return slider != nullptr;
}

// Counts the sliders of `controls` that were appended.
int addSliders(platform::Menu& menu, const std::shared_ptr<Display>& display, std::initializer_list<Control> controls) {
  int added = 0;
  // For example, {gamma, gain, temperature} on a display that has only a gamma slider adds 1.
  for (Control control : controls) added += addSlider(menu, display, control) ? 1 : 0;
  return added;
}

void addSeparator(platform::Menu& menu) { menu.addItem(platform::MenuItem::separator()); }

void addActionItem(platform::Menu& menu, const std::string& title, const std::string& image, const char* action,
                   std::int64_t tag) {
  GUI::MenuItemParams params;
  params.title = title;
  params.tag = tag;
  params.action = action;
  params.imageName = menuIconName(image);
  menu.addItem(GUI::makeMenuItem(params));
}

// Colour-table changes clip HDR content: a non-Apple HDR display in HDR mode,
// or a display without switchable HDR whose screen has extended dynamic range.
bool colorAdjustmentsClipHDR(const Display& display) {
  // A display with switchable HDR clips only when it is a non-Apple display in HDR mode; the OS
  // and EDR checks below apply only to displays without switchable HDR.
  if (display.hasHDR) return isNonAppleDisplayInHDRMode(display);
  // Before 10.15.4, a display without switchable HDR never counts as clipping.
  if (!platform::isOperatingSystemAtLeast(10, 15, 4)) return false;
  auto screen = findScreenForDisplay(platform::screens(), display);
  // Clipping is reported when the screen's potential EDR headroom is above 1.0; a display with no
  // matching screen counts as not clipping.
  return screen && static_cast<float>(screen->maximumPotentialEDR) > 1.0f;
}

// The value all of `values` share; empty when they differ or there are none.
template <class T>
std::optional<T> common(const std::vector<std::optional<T>>& values) {
  // Every value is compared with the first, so {0, 0, 0} gives 0, while {0, 0, empty}, {0, 255}
  // and an empty list all give nothing.
  if (values.empty() || !values.front()) return std::nullopt;
  for (const auto& v : values)
    if (v != values.front()) return std::nullopt;
  return values.front();
}

// One section of the quick-configuration menu.
struct QuickConfigSection {
  // The group selects the section's controls through quickConfigControls and goes into each
  // choice's tag.
  std::int64_t group;
  const char* header;
  // An empty list means the section offers no "Default" choices, as for brightness.
  std::vector<std::int64_t> neutralPercents;
};

const std::array<QuickConfigSection, 4>& quickConfigSections() {
  static const std::array<QuickConfigSection, 4> sections = {{
      {1, "Brightness Control", {}},
      {2, "Contrast Control", {50, 70, 75, 100}},
      {3, "R/G/B Gain", {50, 100}},
      {4, "R/G/B Black Level", {50, 100}},
  }};
  return sections;
}
// This is the last section, so it gets no trailing spacer; the separator follows it.
constexpr std::int64_t kBlackLevelGroup = 4;
// The offered DDC scales are 0-100, 0-200 and 0-255.
constexpr std::array<std::int64_t, 3> kScaleTops = {100, 200, 255};

void addChoice(platform::Menu& menu, bool on, const std::string& title, std::optional<std::int64_t> tag) {
  GUI::StateMenuItemParams params;
  params.on = on;
  params.title = title;
  params.tag = tag;
  params.action = "ddcQuickConfig:";
  params.radioStyle = true;
  menu.addItem(GUI::makeStateMenuItem(params));
}

void addSpacer(platform::Menu& menu) { menu.addItem(makeTextLine("  ", TextLineWeight::regular, 1)); }

std::shared_ptr<platform::Menu> quickConfigMenu(const Display& display, const DDC& ddc) {
  auto menu = std::make_shared<platform::Menu>();
  for (const auto& section : quickConfigSections()) {
    const auto& controls = quickConfigControls(section.group);
    // If any control of a section is marked unavailable, the whole section is skipped.
    if (std::any_of(controls.begin(), controls.end(),
                    [&](Control c) { return ddc.prefsBool(PrefKey::ddcControlIsUnavailable, c); }))
      continue;
    std::vector<std::optional<std::uint16_t>> lows, highs;
    std::vector<std::optional<float>> neutrals;
    for (Control control : controls) {
      const auto [low, high] = ddc.valueRange(control);
      lows.emplace_back(low);
      highs.emplace_back(high);
      neutrals.push_back(ddc.recordOf(control).neutralValue);
    }
    // A choice can be on only when all of the section's controls agree on the value.
    const auto low = common(lows);
    const auto high = common(highs);
    const auto neutral = common(neutrals);

    menu->addItem(makeTextLine(section.header, TextLineWeight::bold, 13));
    addSpacer(*menu);
    if (!section.neutralPercents.empty()) {
      for (std::int64_t percent : section.neutralPercents)
        addChoice(*menu, neutral && *neutral == static_cast<float>(percent) / 100.0f,
                  "Default: " + std::to_string(percent) + "%",
                  quickConfigTag(display.tagNumber, QuickConfigKind::neutralValue, section.group, percent));
      addSpacer(*menu);
    }
    for (std::int64_t top : kScaleTops)
      addChoice(*menu, low && high && *low == 0 && *high == top, "DDC Scale: 0-" + std::to_string(top),
                quickConfigTag(display.tagNumber, QuickConfigKind::scale, section.group, top));
    if (section.group != kBlackLevelGroup) addSpacer(*menu);
  }
  addSeparator(*menu);
  menu->addItem(makeTextLine("Go to \U001008CB/Displays for more!", TextLineWeight::regular, 11));
  return menu;
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeImageAdjustmentsSubmenu(const std::shared_ptr<Display>& display,
                                                                const std::vector<Control>& shownControls) {
  // With no display, there is no item.
  if (!display) return nullptr;
  auto menu = std::make_shared<platform::Menu>();
  int colorSliders = 0;
  // The software brightness slider is added only when the entry shows neither software nor
  // combined brightness.
  if (!contains(shownControls, Control::softwareBrightness) && !contains(shownControls, Control::combinedBrightness))
    colorSliders += addSliders(*menu, display, {Control::softwareBrightness});
  if (!contains(shownControls, Control::contrast)) colorSliders += addSliders(*menu, display, {Control::contrast});
  // Gamma, gain and temperature are not filtered by shownControls.
  colorSliders += addSliders(*menu, display, {Control::gamma, Control::gain, Control::temperature});
  addSeparator(*menu);
  colorSliders += addSliders(*menu, display, {Control::rGamma, Control::gGamma, Control::bGamma});
  addSeparator(*menu);
  // Underscan is counted apart from the colour sliders: it can keep the submenu alive, but on its
  // own it brings no reset item or HDR warning.
  const bool underscan = addSlider(*menu, display, Control::underscan);
  // With no sliders at all, the submenu is dropped.
  if (colorSliders == 0 && !underscan) return nullptr;
  if (colorSliders > 0) {
    addSeparator(*menu);
    addActionItem(*menu, "Reset Color Adjustments", "arrow.counterclockwise", "resetColorTableAdjustments:",
                  display->tagNumber);
    // The warning appears only together with the reset item, so only when colour sliders exist.
    if (colorAdjustmentsClipHDR(*display)) {
      addSeparator(*menu);
      menu->addItem(makeTextLine("⚠ Color adjustments clip HDR content!", TextLineWeight::regular, 11));
    }
  }
  return makeSubmenuParent("Image Adjustments", "slider.horizontal.below.square.fill.and.square", menu);
}

std::shared_ptr<platform::MenuItem> makeDDCSubmenu(const std::shared_ptr<Display>& display,
                                                   const std::vector<Control>& shownControls) {
  // With no display or no DDC controller, there is no item.
  auto ddc = display ? ddcController(*display) : nullptr;
  if (!ddc) return nullptr;
  // Availability is read from the controller's per-control preference.
  const auto unavailable = [&](Control control) { return ddc->prefsBool(PrefKey::ddcControlIsUnavailable, control); };
  const std::int64_t tag = display->tagNumber;
  auto menu = std::make_shared<platform::Menu>();
  if (!contains(shownControls, Control::hardwareBrightness) && !contains(shownControls, Control::combinedBrightness))
    addSlider(*menu, display, Control::hardwareBrightness);
  if (!contains(shownControls, Control::volume)) addSlider(*menu, display, Control::volume);
  if (!contains(shownControls, Control::hardwareContrast)) addSlider(*menu, display, Control::hardwareContrast);
  addSeparator(*menu);
  // The gain and black-level sliders are not filtered by shownControls.
  addSliders(*menu, display, {Control::redHardwareGain, Control::greenHardwareGain, Control::blueHardwareGain});
  addSeparator(*menu);
  addSliders(*menu, display,
             {Control::redHardwareBlackLevel, Control::greenHardwareBlackLevel, Control::blueHardwareBlackLevel});

  const bool power = !unavailable(Control::hardwarePower);
  const bool backlight = !unavailable(Control::hardwareBacklight);
  // The separator is added only when at least one power or backlight item follows it.
  if (power || backlight) addSeparator(*menu);
  if (power)
    addActionItem(*menu, "Turn Display Off", platform::isOperatingSystemAtLeast(12) ? "power.dotted" : "togglepower",
                  "ddcPowerOff:", tag);
  if (backlight) {
    // Both backlight items are shown together: the current backlight state is not read here.
    addActionItem(*menu, "Turn Display Backlight On", "lightbulb", "ddcBacklightOn:", tag);
    addActionItem(*menu, "Turn Display Backlight Off", "lightbulb.slash", "ddcBacklightOff:", tag);
  }

  addSeparator(*menu);
  GUI::MenuItemParams quickConfig;
  quickConfig.title = "DDC Sliders Quick Config";
  quickConfig.tag = tag;
  quickConfig.imageName = menuIconName("slider.horizontal.3");
  auto quickConfigItem = GUI::makeMenuItem(quickConfig);
  // The quick-config menu is rebuilt from the controller's current ranges and neutrals on every
  // call.
  quickConfigItem->setSubmenu(quickConfigMenu(*display, *ddc));
  menu->addItem(quickConfigItem);
  if (!unavailable(Control::hardwareFactoryReset))
    addActionItem(*menu, "Display Factory Reset", "exclamationmark.arrow.triangle.2.circlepath", "ddcFactoryReset:",
                  tag);
  // Unlike the factory reset, this item is offered whatever the controller reports.
  addActionItem(*menu, "Reset All Stored Values", "exclamationmark.arrow.triangle.2.circlepath", "ddcValuesReset:", tag);
  return makeSubmenuParent("DDC Control", "dial.max", menu);
}

}  // namespace orvane
