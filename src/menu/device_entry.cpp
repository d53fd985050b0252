/*
 * Builds one device's entry in the status menu. It first pairs a display with the virtual display
 * (dummy) that shows it, in either direction. Section items (sliders, submenus, dummy items and
 * toggles) are appended to the shared menuItems() list from a remembered start index. Only then is
 * a header with status lines and power-button state inserted at that index, in front of them, so
 * the header can know whether the entry is empty. The entry ends after the header when it is
 * collapsed or empty; otherwise the more-options row follows.
 */
#include "menu/device_entry.h"

#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/resolution_slider.h"
#include "menu/adjustment_submenus.h"
#include "menu/arrangement_submenus.h"
#include "menu/ddc_input_submenu.h"
#include "menu/menu_header.h"
#include "menu/menu_rebuild.h"
#include "menu/mode_submenus.h"
#include "menu/resolution_submenu.h"
#include "menu/status_menu.h"
#include "menu/stream_submenus.h"
#include "menu/virtual_display_items.h"
#include "platform/graphics/displays.h"
#include "platform/system/system_info.h"
#include "platform/widgets/font.h"
#include "ui/controller_slider.h"
#include "ui/gui_menu_items.h"
#include "ui/gui_symbol_image.h"
#include "ui/menu_slider_items.h"
#include "virtual/dummy.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// The display's values of "displayOnOffFunction".
constexpr std::int64_t kPowerOffFunction = 20;
constexpr std::int64_t kBacklightFunction = 30;
constexpr std::int64_t kDisabledFunction = 90;

// Gives 0 when the dummy has no virtual display; pairedDevices treats 0 as having no display.
std::uint32_t virtualDisplayID(const Dummy& dummy) { return dummy.virtualDisplay ? dummy.virtualDisplay->displayID() : 0; }

// The fallback is used when the ID belongs to no non-memento display.
std::string shownName(std::uint32_t displayID, const char* fallback) {
  auto display = displayWithID(displayID, IncludeMementos::no);
  return display ? display->displayedName() : fallback;
}

// The entry's status lines, lowest first.
std::vector<std::string> statusLines(const std::shared_ptr<Display>& display, const std::shared_ptr<Dummy>& dummy,
                                     bool connectPowerButton) {
  std::vector<std::string> lines;
  // For a display, "Disconnected" appears when it is offline; for a dummy without a display, when
  // it is not connected. Either way the line is left out when the header's connect power button
  // shows the state already.
  if (display ? !display->isOnline && !connectPowerButton
              : dummy && !dummy->prefsBool(PrefKey::isConnected) && !connectPowerButton)
    lines.push_back("Disconnected");
  if (display) {
    const auto& targets = display->mirroring.mirrorTargetDisplayIdList;
    // Several mirror targets give one summary line, one target is named, and with no targets a
    // differing effective ID means this display is itself a mirror.
    if (targets.size() > 1) {
      lines.push_back("Mirrored to Multiple Screens");
    } else if (targets.size() == 1) {
      lines.push_back("Mirrored to " + shownName(targets.front(), "a Screen"));
    } else if (display->mirroring.effectiveDisplayId != display->identifier) {
      if (dummy) lines.push_back("⚠️ Dummy as Mirror Target?");
      std::uint32_t source = display->identifier;
      // The platform's mirror master names the source; without one, the display's own ID is used
      // and shownName names this display.
      if (platform::displayIsInHardwareMirrorSet(display->identifier) || platform::displayIsInMirrorSet(display->identifier))
        if (auto master = platform::displayMirrorsDisplay(display->identifier); master != 0) source = master;
      lines.push_back("Mirror of " + shownName(source, "a Screen"));
    }
    // A stream target is shown as "Streaming to"; only without one is the first display found
    // streaming to this one shown, and the break keeps it to a single line.
    auto target = fullScreenTargetOf(*display) != 0
                      ? displayWithID(fullScreenTargetOf(*display), IncludeMementos::no)
                      : nullptr;
    if (target) {
      lines.push_back("Streaming to " + target->displayedName());
    } else {
      for (auto& other : allDisplays(IncludeMementos::no)) {
        if (fullScreenTargetOf(*other) != display->identifier) continue;
        if (dummy) lines.push_back("⚠️ Dummy as Stream Target?");
        lines.push_back("Streaming from " + other->displayedName());
        break;
      }
    }
  }
  if (dummy) {
    const auto associated = dummy->associatedDisplays();
    if (associated.size() > 1) {
      lines.push_back("Associated to Multiple Displays");
    } else if (associated.size() == 1) {
      const std::string& name = associated.begin()->second;
      // An associated display with an empty name is shown as "a Display".
      lines.push_back("Associated to " + (name.empty() ? std::string("a Display") : name));
    }
  }
  return lines;
}

// Appends a slider's item with the identifier of `level` and its view's height.
void appendSlider(const std::shared_ptr<Slider>& slider, PrefKey level, const std::shared_ptr<Device>& owner) {
  // The identifier also takes the view's height (0 without a view), and the slider is kept in
  // menuSliders() as well as its item in menuItems().
  auto item = sliderMenuItem(slider, false);
  item->identifier = menuLevelIdentifier(level, owner, item->view() ? item->view()->frame().size.height : 0);
  menuItems().push_back(item);
  menuSliders().push_back(slider);
}

void addBrightnessSliders(const std::shared_ptr<Display>& display, const std::shared_ptr<Device>& owner,
                          std::vector<Control>& addedControls) {
  auto [control, controller] = display->brightnessController();
  if (!controller) return;
  std::vector<Control> controls{control};
  // The two sub-sliders are added only under combined brightness and when the preference asks for
  // them; addSliderMenuItems skips any without a slider.
  if (control == Control::combinedBrightness && appPrefsBool(PrefKey::showSubSlidersForCombinedBrightness)) {
    controls.push_back(Control::hardwareBrightness);
    controls.push_back(Control::softwareBrightness);
  }
  addSliderMenuItems(controls, display, owner, addedControls);
}

// The software contrast when the display prefers it and has its slider, else
// the hardware one, else the software one.
void addContrastSlider(const std::shared_ptr<Display>& display, const std::shared_ptr<Device>& owner,
                       std::vector<Control>& addedControls) {
  std::shared_ptr<ControllerSlider> slider;
  Control control = Control::contrast;
  // The preference only matters when a software contrast slider exists; otherwise the hardware one
  // is tried first.
  if (display->prefsBool(PrefKey::preferSoftwareContrastControl)) slider = sliderForControl(display, Control::contrast);
  if (!slider) {
    control = Control::hardwareContrast;
    slider = sliderForControl(display, control);
  }
  // Reached only when the preference is off and there is no hardware contrast slider.
  if (!slider) {
    control = Control::contrast;
    slider = sliderForControl(display, control);
  }
  if (!slider) return;
  appendSlider(slider, PrefKey::menuLevelContrast, owner);
  // Records the control actually used, so later sections see which contrast slider is placed.
  addedControls.push_back(control);
}

void addDisplaySections(const std::shared_ptr<Display>& display, const std::shared_ptr<Device>& owner,
                        std::vector<Control>& addedControls) {
  // Each slider section is added only when its menu level gives an identifier for this device.
  if (menuLevelIdentifier(PrefKey::menuLevelBrightness, owner)) addBrightnessSliders(display, owner, addedControls);
  if (menuLevelIdentifier(PrefKey::menuLevelContrast, owner)) addContrastSlider(display, owner, addedControls);
  if (menuLevelIdentifier(PrefKey::menuLevelVolume, owner))
    if (auto slider = sliderForControl(display, Control::volume)) {
      appendSlider(slider, PrefKey::menuLevelVolume, owner);
      addedControls.push_back(Control::volume);
    }
  // The display keeps its resolution slider even when the level hides it.
  auto resolution = makeResolutionSliderForMenu(display);
  if (menuLevelIdentifier(PrefKey::menuLevelResolution, owner) && resolution)
    appendSlider(resolution, PrefKey::menuLevelResolution, owner);
  // Each submenu goes through appendLevelItem with its own level. The image-adjustment and DDC
  // submenus receive the same addedControls the slider steps above filled.
  appendLevelItem(PrefKey::menuLevelMirror, owner.get(), [&] { return makeMirrorSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelStream, owner.get(), [&] { return makeStreamSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelPIP, owner.get(), [&] { return makePipSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelResolutionMenu, owner.get(), [&] { return makeResolutionSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelRefreshRate, owner.get(), [&] { return makeRefreshRateSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelColorDepth, owner.get(), [&] { return makeColorDepthSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelRotation, owner.get(), [&] { return makeRotationSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelColortable, owner.get(),
               [&] { return makeImageAdjustmentsSubmenu(display, addedControls); });
  appendLevelItem(PrefKey::menuLevelDDCAdjustments, owner.get(), [&] { return makeDDCSubmenu(display, addedControls); });
  appendLevelItem(PrefKey::menuLevelDDCInput, owner.get(), [&] { return makeDDCInputSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelMove, owner.get(), [&] { return makeArrangementSubmenu(display); });
  appendLevelItem(PrefKey::menuLevelConfigProtection, owner.get(), [&] { return makeProtectionSubmenu(display); });
}

// "Connect" or "Disconnect", then " (Automatic)" when the association
// connects the virtual display by itself, else " Dummy".
void addDummyConnectItem(const std::shared_ptr<Dummy>& dummy, const std::shared_ptr<Device>& owner) {
  // The state picks both the level (connect or disconnect) and the verb, so only the item for the
  // opposite state can appear.
  const bool connected = dummy->prefsBool(PrefKey::isConnected);
  auto identifier =
      menuLevelIdentifier(connected ? PrefKey::menuLevelDummyDisconnect : PrefKey::menuLevelDummyConnect, owner);
  if (!identifier) return;
  const bool automatic = dummy->hasAssociatedDisplays() && !dummy->prefsBool(PrefKey::isDisableEnforceAssociatedConnect);
  GUI::MenuItemParams params;
  // Examples: a connected dummy with associations and enforcement left on reads "Disconnect
  // (Automatic)"; an unconnected dummy with no associations reads "Connect Dummy".
  params.title = std::string(connected ? "Disconnect" : "Connect") + (automatic ? " (Automatic)" : " Dummy");
  params.tag = dummy->tagNumber;
  params.action = "connectDisconnectDummy:";
  if (!appPrefsBool(PrefKey::hideMenuIcons))
    params.imageName = GUI::powerIconName(!connected, GUI::PowerIconStyle::plain);
  auto item = GUI::makeMenuItem(params);
  item->identifier = identifier;
  menuItems().push_back(item);
}

}  // namespace

std::shared_ptr<Dummy> dummyShownBy(const Display& display) {
  // Gives the first dummy whose virtual display has this display's ID, or nullptr when none does.
  for (auto& dummy : allDummies())
    if (virtualDisplayID(*dummy) == display.identifier) return dummy;
  return nullptr;
}

DisplayAndDummy pairedDevices(const std::shared_ptr<Device>& device) {
  DisplayAndDummy pair;
  // The assignments inside the conditions fill both halves: a dummy looks up its virtual display,
  // and a display looks up the dummy showing it. Any other device leaves both empty.
  if ((pair.dummy = std::dynamic_pointer_cast<Dummy>(device))) {
    if (const auto id = virtualDisplayID(*pair.dummy); id != 0) pair.display = displayWithID(id, IncludeMementos::no);
  } else if ((pair.display = std::dynamic_pointer_cast<Display>(device))) {
    pair.dummy = dummyShownBy(*pair.display);
  }
  return pair;
}

std::shared_ptr<DDC> usableDDCController(const Display& display) {
  // An offline display gets no DDC controller here, even if one exists, and neither does one whose
  // controller is not available.
  if (!display.isOnline) return nullptr;
  auto ddc = ddcController(display);
  return ddc && ddc->isAvailable() ? ddc : nullptr;
}

HeaderPowerState headerPowerState(const std::shared_ptr<Device>& device, bool usePowerButton) {
  HeaderPowerState state;
  auto display = std::dynamic_pointer_cast<Display>(device);
  if (!display) {
    // A virtual display not shown as a display.
    state.powerOn = device->prefsBool(PrefKey::isConnected);
    state.connectPowerButton = usePowerButton;
    return state;
  }
  // A display that is itself a dummy always shows as powered on.
  if (display->isDummy) {
    state.powerOn = true;
    state.connectPowerButton = usePowerButton;
    return state;
  }
  // Only the backlight and power-off functions read DDC state. When the DDC check fails, the state
  // keeps HeaderPowerState's defaults. Any function value other than the three constants uses the
  // connect power button.
  switch (display->prefsInteger(PrefKey::displayOnOffFunction)) {
    case kBacklightFunction:
      if (auto ddc = usableDDCController(*display);
          ddc && !ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwareBacklight)) {
        state.powerOn = display->backlightState;
        // The lightbulb icons are set only on OS version 12 or later; earlier systems keep the
        // default icon names.
        if (platform::isOperatingSystemAtLeast(12)) {
          state.onIconName = "lightbulb.circle.fill";
          state.offIconName = "lightbulb.circle";
        }
      }
      break;
    case kPowerOffFunction:
      if (auto ddc = usableDDCController(*display);
          ddc && !ddc->prefsBool(PrefKey::ddcControlIsUnavailable, Control::hardwarePower))
        state.powerOn = true;
      break;
    case kDisabledFunction:
      break;
    default:
      state.connectPowerButton = usePowerButton;
  }
  return state;
}

void addSliderMenuItem(Control control, const std::shared_ptr<Display>& display, const std::shared_ptr<Device>& owner,
                       std::vector<Control>& addedControls) {
  auto slider = sliderForControl(display, control);
  if (!slider) return;
  // Every control added this way gets the brightness level's identifier, so the brightness
  // sub-sliders share that level.
  appendSlider(slider, PrefKey::menuLevelBrightness, owner);
  addedControls.push_back(control);
}

void addSliderMenuItems(const std::vector<Control>& controls, const std::shared_ptr<Display>& display,
                        const std::shared_ptr<Device>& owner, std::vector<Control>& addedControls) {
  for (Control control : controls) addSliderMenuItem(control, display, owner, addedControls);
}

bool updateMenuDeviceEntry(const std::shared_ptr<Device>& device, bool hideHeaders, bool noUpperBorder) {
  auto [display, dummy] = pairedDevices(device);
  // The collapse state is read from the display when there is one, so a dummy and the display it
  // shows collapse together.
  const std::shared_ptr<Device> stateOwner = display ? std::shared_ptr<Device>(display) : device;
  const bool collapsed = !hideHeaders && stateOwner->prefsBool(PrefKey::isMenuCollapsed);
  const bool usePowerButton = !appPrefsBool(PrefKey::disableHeaderPowerButton);
  // With hideHeaders set, there is no collapsing and the power state is left at its defaults.
  const HeaderPowerState power = hideHeaders ? HeaderPowerState{} : headerPowerState(device, usePowerButton);
  const bool redundantConnectItems = appPrefsBool(PrefKey::redundantConnectDisconnectMenuItem);

  // Everything this entry appends lies at or after this index; the header is inserted here later.
  const std::size_t start = menuItems().size();
  if (!collapsed) {
    std::vector<Control> addedControls;
    // Display sections are built only while the display is online, so an offline display keeps
    // only its dummy and toggle items.
    if (display && display->isOnline) addDisplaySections(display, device, addedControls);
    if (dummy) {
      appendLevelItem(PrefKey::menuLevelAssociation, device.get(), [d = dummy] { return makeAssociationSubmenu(d); });
      appendLevelItem(PrefKey::menuLevelTools, device.get(), [d = dummy] { return makeManageDummySubmenu(d); });
      // The dummy's connect item is skipped when the header's power button already connects it,
      // unless the redundant-item preference asks for both.
      if (!power.connectPowerButton || redundantConnectItems) addDummyConnectItem(dummy, device);
    }
    if (auto identifier = menuLevelIdentifier(PrefKey::menuLevelToggles, device))
      for (auto& item : makeDisplayToggleItems(dummy ? std::shared_ptr<Device>(dummy) : display)) {
        item->identifier = identifier;
        menuItems().push_back(item);
      }
  }
  // A collapsed entry never counts as empty, because its items were never built.
  const bool noItems = !collapsed && menuItems().size() == start;
  if (hideHeaders) {
    // Without headers, an empty entry ends here. One with items goes straight on to the
    // more-options row.
    if (noItems) return true;
  } else {
    MenuHeaderParams params;
    if (!collapsed && !noItems) params.subtitles = statusLines(display, dummy, power.connectPowerButton);
    // A paired display gives the name, icon and tag, so a dummy's entry is headed by the display
    // it shows.
    const Device& named = display ? static_cast<const Device&>(*display) : *device;
    params.title = named.displayedName();
    params.image = named.iconImage(static_cast<std::uint8_t>(GUI::SymbolMode::menuHeader), {},
                                   platform::Font::systemFontSize, 2.0);
    params.tagNumber = named.tagNumber;
    params.noUpperBorder = noUpperBorder;
    params.isCollapsed = collapsed;
    params.usePowerButton = usePowerButton;
    params.powerOn = power.powerOn;
    params.headerPowerOnIconName = power.onIconName;
    params.headerPowerOffIconName = power.offIconName;
    // An entry with no items has nothing to expand, so its collapse state is locked.
    params.cannotChangeCollapseState = noItems;
    auto header = makeMenuHeader(params);
    menuViews().push_back(header);
    auto headerItem = std::make_shared<platform::MenuItem>();
    headerItem->setView(header);
    // Inserted at the start index, so the header precedes the items appended above.
    menuItems().insert(menuItems().begin() + static_cast<std::ptrdiff_t>(start), headerItem);
    if (collapsed || noItems) return true;
  }

  // The start index lets the more-options row work on this entry's items alone.
  appendMoreOptions(device->tagNumber, device->prefsBool(PrefKey::isMoreOptions), start);
  // False means the entry has items below its header; true is returned only when nothing follows
  // it.
  return false;
}

}  // namespace orvane
