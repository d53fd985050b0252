/*
 * Builds three submenus of the status menu's tools section and the helpers they use. The create
 * submenu titles each visible preset by comparing its aspect-ratio key with the current mode of
 * every display that is not virtual, upright and turned a quarter. It then lists one associate
 * item per real display. The manage submenu offers only the bulk actions that the virtual
 * displays' connected and associated states allow. The colours submenu reads night shift, true
 * tone, dark mode and each display's HDR restore flags each time it is built, so its switches show
 * the state at that moment.
 */
#include "menu/tools_submenus.h"

#include <cmath>

#include "base/app_state.h"
#include "base/prefs.h"
#include "controls/blue_light.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/status_menu.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"
#include "platform/graphics/night_shift.h"
#include "platform/system/system_info.h"
#include "platform/widgets/appearance_theme.h"
#include "ui/controller_slider.h"
#include "ui/gui_menu_items.h"
#include "ui/menu_slider_items.h"
#include "virtual/dummy.h"
#include "virtual/dummy_definitions.h"

namespace orvane {
namespace {

// The displays a preset is compared with, and offered for association.
std::vector<std::shared_ptr<Display>> realDisplays(const std::vector<std::shared_ptr<Display>>& displays) {
  // Null entries and the app's own virtual displays are dropped, and the input order is kept.
  std::vector<std::shared_ptr<Display>> out;
  for (const auto& display : displays)
    if (display && !display->isDummy) out.push_back(display);
  return out;
}

// The displays whose picture has the shape, upright or turned a quarter.
struct PresetMatches {
  // count grows by one for each display that matches in each orientation; upright and rotated
  // record which of the two scans found a match.
  int count = 0;
  bool upright = false;
  bool rotated = false;
  std::string name;  // the last display matched
};

// Example: a 16:9 preset (key 178) against displays of 1920x1080 and 1080x1920. The upright scan
// matches the first display and the turned scan the second, so count is 2, both flags are set, and
// name is the second display's because the turned scan runs last. A preset whose key is none
// matches nothing.
PresetMatches presetMatches(std::int64_t aspectWidth, std::int64_t aspectHeight,
                            const std::vector<std::shared_ptr<Display>>& displays) {
  PresetMatches matches;
  const auto ratio = aspectRatioKey(aspectWidth, aspectHeight);
  if (!ratio) return matches;
  auto scan = [&](bool turned) {
    for (const auto& display : displays) {
      const std::int64_t width = turned ? display->currentMode.pixelHeight : display->currentMode.pixelWidth;
      const std::int64_t height = turned ? display->currentMode.pixelWidth : display->currentMode.pixelHeight;
      if (aspectRatioKey(width, height) != ratio) continue;
      ++matches.count;
      (turned ? matches.rotated : matches.upright) = true;
      matches.name = display->displayedName();
    }
  };
  scan(false);
  // A square shape turned is the same shape: counted once.
  if (aspectWidth != aspectHeight) scan(true);
  return matches;
}

std::shared_ptr<platform::MenuItem> stateItemWithoutTag(const std::string& title, const std::string& action, bool on,
                                                        bool enabled = true) {
  GUI::StateMenuItemParams params;
  params.on = on;
  params.title = title;
  params.action = action;
  params.enabled = enabled;
  return GUI::makeStateMenuItem(params);
}

// The app-wide night-shift controller's slider, when it is available now.
std::shared_ptr<ControllerSlider> nightShiftSlider() {
  // With no app, or no available night-shift controller, there is no slider and the submenu is
  // built without it.
  if (!app) return nullptr;
  auto found = app->controller.find(Control::blueLight);
  if (found == app->controller.end() || !found->second || !found->second->isAvailable()) return nullptr;
  return found->second->recordOf(Control::blueLight).slider;
}

// The one warning the submenu shows, by precedence; empty for none.
std::string hdrWarning(bool nightShiftOn, bool trueToneOn) {
  // A single display whose restore state records that the HDR switch turned a feature off is
  // enough to set the flag.
  bool nightShiftOff = false;
  bool trueToneOff = false;
  for (const auto& display : allDisplays(IncludeMementos::no)) {
    nightShiftOff = nightShiftOff || display->restoreState.blueLightWasTurnedOffByHDRSwitch;
    trueToneOff = trueToneOff || display->restoreState.trueToneWasTurnedOffByHDRSwitch;
  }
  // A warning stands only while its feature is still off. With both flags set but night shift back
  // on, this case and the next fail, and the true tone warning is given.
  if (nightShiftOff && trueToneOff && !nightShiftOn && !trueToneOn) return "⚠ Both turned off by HDR toggle";
  if (nightShiftOff && !nightShiftOn) return "⚠ Night Shift turned off by HDR toggle";
  if (trueToneOff && !trueToneOn) return "⚠ True Tone turned off by HDR toggle";
  return {};
}

}  // namespace

std::optional<std::int64_t> aspectRatioKey(std::int64_t width, std::int64_t height) {
  // Single precision and rounding put nearby sizes on one key: 1920x1080 gives 177.78, stored as
  // 178. A zero height divides to infinity, or to NaN for 0x0, and the finiteness test turns
  // either into none.
  const float ratio = std::round(static_cast<float>(width) * 100.0f / static_cast<float>(height));
  if (!std::isfinite(ratio)) return std::nullopt;
  return static_cast<std::int64_t>(ratio);
}

std::string presetTitle(const std::string& description, std::int64_t aspectWidth, std::int64_t aspectHeight,
                        const std::vector<std::shared_ptr<Display>>& displays) {
  const PresetMatches matches = presetMatches(aspectWidth, aspectHeight, realDisplays(displays));
  // An empty name means no display matched, so the title is the plain description.
  if (matches.name.empty()) return description;
  std::string title = description + " - Matches " + matches.name;
  if (matches.count >= 2) title += " and More";
  if (matches.rotated) title += matches.upright ? ", Some Rotated" : " Rotated";
  return title;
}

std::shared_ptr<platform::MenuItem> makeCreateDummySubmenu() {
  // Displays are fetched once and passed to every preset's title; presetTitle itself drops the
  // virtual ones.
  const auto displays = allDisplays(IncludeMementos::no);
  auto menu = std::make_shared<platform::Menu>();
  for (const auto& [key, preset] : dummyDefinitions()) {
    if (preset.hideFromMenu) continue;
    // The preset's key is passed along with the createDummy: action.
    menu->addItem(actionItem(presetTitle(preset.description, preset.aspectWidth, preset.aspectHeight, displays),
                             "createDummy:", key, menuIconName(preset.icon)));
    if (preset.addSeparatorAfter) menu->addItem(platform::MenuItem::separator());
  }
  menu->addItem(platform::MenuItem::separator());
  menu->addItem(actionItem("Custom Aspect Ratio", "createCustomDummy:", std::nullopt,
                           menuIconName("rectangle.expand.vertical")));
  // With no real display, this separator is the menu's last item.
  menu->addItem(platform::MenuItem::separator());
  for (const auto& display : realDisplays(displays))
    menu->addItem(actionItem("Create and Associate to " + display->displayedName(), "createDummyForDisplay:",
                             display->tagNumber, menuIconName("wand.and.stars")));
  return makeSubmenuParent("Create New Dummy", "plus.rectangle.on.rectangle", menu);
}

std::shared_ptr<platform::MenuItem> makeManageDummiesSubmenu() {
  const auto dummies = allDummies();
  // With no virtual display there is no submenu, and the caller gets null.
  if (dummies.empty()) return nullptr;
  bool anyConnected = false;
  bool anyDisconnected = false;
  bool anyAssociated = false;
  for (const auto& dummy : dummies) {
    (dummy->prefsBool(PrefKey::isConnected) ? anyConnected : anyDisconnected) = true;
    anyAssociated = anyAssociated || !dummy->associatedDisplays().empty();
  }
  auto menu = std::make_shared<platform::Menu>();
  auto add = [&](const char* title, const char* action, const char* image) {
    menu->addItem(actionItem(title, action, std::nullopt, menuIconName(image)));
  };
  if (anyDisconnected) add("Connect All Dummies", "connectAllDummies:", "power");
  if (anyConnected) {
    add("Disconnect All Dummies", "disconnectAllDummies:",
        platform::isOperatingSystemAtLeast(12) ? "power.dotted" : "power");
    add("Reconnect Connected Dummies", "reconnectAllDummies:", "exclamationmark.arrow.triangle.2.circlepath");
  }
  if (anyAssociated) add("Disassociate All Dummies", "disassociateAllDummies:", "link");
  // Discarding is offered whatever the states are.
  add("Discard All Dummies", "discardAllDummies:", "trash");
  return makeSubmenuParent("Manage Dummies", "rectangle.and.paperclip", menu);
}

std::shared_ptr<platform::MenuItem> makeSystemColorsSubmenu() {
  // Without blue-light reduction support, the whole submenu is left out.
  if (!platform::BlueLightClient::supportsBlueLightReduction()) return nullptr;
  auto menu = std::make_shared<platform::Menu>();
  if (auto slider = nightShiftSlider()) {
    menu->addItem(sliderMenuItem(slider, false));
    // The slider is also recorded in menuSliders() alongside its menu item.
    menuSliders().push_back(slider);
  }
  platform::BlueLightStatus status;
  // Night shift counts as on only when the status query succeeds and reports enabled.
  const bool nightShiftOn = blueLightClient().getBlueLightStatus(status) && status.enabled();
  auto& trueTone = trueToneClient();
  const bool trueToneOn = trueTone.supported() && trueTone.enabled();
  menu->addItem(stateItemWithoutTag("Enable Night Shift", "toggleBlueLight:", nightShiftOn));
  // The true tone switch is disabled unless the client is both available and supported.
  menu->addItem(stateItemWithoutTag("Enable True Tone", "toggleTrueTone:", trueToneOn,
                                    trueTone.available() && trueTone.supported()));
  menu->addItem(stateItemWithoutTag("Disable Both In HDR Mode", "toggleTurnOffBlueLightOnHDR:",
                                    appPrefsBool(PrefKey::turnOffBlueLightOnHDR)));
  menu->addItem(platform::MenuItem::separator());
  menu->addItem(stateItemWithoutTag("Enable Dark Mode", "toggleDarkMode:",
                                    platform::appearanceThemeLegacy() == platform::AppearanceTheme::dark));
  // The warning, when there is one, ends the menu after its own separator, as regular text at size
  // 11.
  if (const std::string warning = hdrWarning(nightShiftOn, trueToneOn); !warning.empty()) {
    menu->addItem(platform::MenuItem::separator());
    menu->addItem(makeTextLine(warning, TextLineWeight::regular, 11));
  }
  return makeSubmenuParent("System Colors", "cloud.moon", menu);
}

}  // namespace orvane
