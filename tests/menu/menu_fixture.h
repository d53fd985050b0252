// Test fixture of the status menu: the app launched on a laptop with a DDC
// monitor and a television, and the means to read the menu as a person would:
// its entries by header title, their items, and the buttons in their views.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/app_fixture.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/menu_header.h"
#include "menu/status_menu.h"
#include "platform/sim/system.h"
#include "platform/widgets/button.h"
#include "platform/widgets/menu.h"
#include "support/ddc_wire.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "ui/controller_slider.h"
#include "ui/menu_slider_items.h"

namespace orvane_test {

// The name of an item's image; empty without one.
inline std::string imageOf(const platform::MenuItem& item) { return item.image ? item.image->name : std::string(); }
// The tag of a menu item that carries a device's tag number and a value.
inline std::int64_t valueTag(std::int64_t device, std::int64_t value, const char* file = __builtin_FILE(),
                             int line = __builtin_LINE()) {
  return *required(orvane::deviceValueTag(device, value), "tag of value " + std::to_string(value), {}, file, line);
}

class StatusMenuTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    bootMachineFile(machineFile());
  }
  // On this machine display 1 is the laptop panel, 2 the DDC monitor, 4 the television.
  virtual std::string machineFile() const { return "status_menu.json"; }
  void setSystem(int major, int minor = 0) { platform::sim::setOperatingSystemVersion(major, minor, 0); }

  static std::vector<std::shared_ptr<platform::MenuItem>> items() { return orvane::statusMenu()->items(); }

  // Builds no submenu and no toggle in the entries (their menu levels at 3),
  // for the tests of the entries' frame and sliders; takes effect at the next rebuild.
  static void hideEntrySubmenus() {
    using orvane::PrefKey;
    for (PrefKey key : {PrefKey::menuLevelMirror, PrefKey::menuLevelStream, PrefKey::menuLevelPIP,
                        PrefKey::menuLevelResolutionMenu, PrefKey::menuLevelRefreshRate, PrefKey::menuLevelColorDepth,
                        PrefKey::menuLevelRotation, PrefKey::menuLevelColortable, PrefKey::menuLevelDDCAdjustments,
                        PrefKey::menuLevelDDCInput, PrefKey::menuLevelMove, PrefKey::menuLevelConfigProtection,
                        PrefKey::menuLevelAssociation, PrefKey::menuLevelTools, PrefKey::menuLevelToggles})
      orvane::prefs().set(orvane::prefsKey(key), std::int64_t{3});
    orvane::updateMenu();
  }

  // The header views of the menu, in order.
  static std::vector<std::shared_ptr<orvane::MenuViewHeader>> headers() {
    std::vector<std::shared_ptr<orvane::MenuViewHeader>> out;
    for (auto& item : items())
      if (auto h = std::dynamic_pointer_cast<orvane::MenuViewHeader>(item->view())) out.push_back(h);
    return out;
  }
  static std::vector<std::string> headerTitles() {
    std::vector<std::string> out;
    for (auto& h : headers()) out.push_back(h->titleField->stringValue);
    return out;
  }
  // The header titled `title`.
  static std::shared_ptr<orvane::MenuViewHeader> header(const std::string& title, const char* file = __builtin_FILE(),
                                                        int line = __builtin_LINE()) {
    return required(findHeader(title), "header \"" + title + "\" in the status menu",
                    [] { return "its headers: " + ::testing::PrintToString(headerTitles()); }, file, line);
  }
  // For tests of a header's absence.
  static std::shared_ptr<orvane::MenuViewHeader> findHeader(const std::string& title) {
    for (auto& h : headers())
      if (h->titleField->stringValue == title) return h;
    return nullptr;
  }
  // The items after the entry's header, up to the next header or the bottom row.
  static std::vector<std::shared_ptr<platform::MenuItem>> entryItems(const std::string& title) {
    std::vector<std::shared_ptr<platform::MenuItem>> out;
    bool inside = false;
    for (auto& item : items()) {
      const bool boundary = std::dynamic_pointer_cast<orvane::MenuViewHeader>(item->view()) ||
                            (item->view() && item->view()->kind() == "menuViewBottomIcons");
      if (boundary) {
        if (inside) break;
        auto h = std::dynamic_pointer_cast<orvane::MenuViewHeader>(item->view());
        inside = h && h->titleField->stringValue == title;
        continue;
      }
      if (inside) out.push_back(item);
    }
    return out;
  }
  // The status lines of a header, lowest first.
  static std::vector<std::string> statusLines(const orvane::MenuViewHeader& h) {
    std::vector<std::string> out;
    for (auto& sub : h.subviews())
      if (auto field = std::dynamic_pointer_cast<platform::TextField>(sub); field && field != h.titleField)
        out.push_back(field->stringValue);
    return out;
  }
  // The header's power button.
  static std::shared_ptr<platform::Button> powerButton(const orvane::MenuViewHeader& h,
                                                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return required(findPowerButton(h), "power button in the header \"" + h.titleField->stringValue + "\"",
                    [&] { return describeViewTree(h.shared_from_this()); }, file, line);
  }
  // For tests of its absence.
  static std::shared_ptr<platform::Button> findPowerButton(const orvane::MenuViewHeader& h) {
    for (auto& sub : h.subviews())
      if (sub->identifier == "headerButton") return std::dynamic_pointer_cast<platform::Button>(sub);
    return nullptr;
  }
  // The item titled `title` in the entry of `entry`.
  static std::shared_ptr<platform::MenuItem> entryItem(const std::string& entry, const std::string& title,
                                                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!findHeader(entry)) header(entry, file, line);
    return required(findEntryItem(entry, title), "item \"" + title + "\" in the entry \"" + entry + "\"",
                    [&] {
                      std::vector<std::string> titles;
                      for (auto& item : entryItems(entry))
                        titles.push_back(item->isSeparatorItem() ? "---" : item->displayedTitle());
                      return "its items: " + ::testing::PrintToString(titles);
                    }, file, line);
  }
  // For tests of an item's absence.
  static std::shared_ptr<platform::MenuItem> findEntryItem(const std::string& entry, const std::string& title) {
    for (auto& item : entryItems(entry))
      if (!item->isSeparatorItem() && item->displayedTitle() == title) return item;
    return nullptr;
  }
  // A menu as a person reads it: a slider row as the name of the display's
  // control whose slider it is, a separator as "---", any other item by its title.
  static std::vector<std::string> shape(const platform::Menu& menu, const std::shared_ptr<orvane::Display>& d) {
    std::vector<std::string> out;
    for (auto& item : menu.items()) {
      if (item->isSeparatorItem()) {
        out.push_back("---");
      } else if (item->view()) {
        std::string name = "? view";
        for (orvane::Control c : orvane::allCases<orvane::Control>())
          if (auto slider = orvane::sliderForControl(d, c); slider && slider->view == item->view())
            name = std::string(orvane::rawValue(c));
        out.push_back(name);
      } else {
        out.push_back(item->displayedTitle());
      }
    }
    return out;
  }
  // The DDC controller of the display's monitor.
  static std::shared_ptr<orvane::DDC> ddcOf(std::uint32_t id, const char* file = __builtin_FILE(),
                                            int line = __builtin_LINE()) {
    return required(orvane::ddcController(*display(id, file, line)), "DDC controller of display " + std::to_string(id),
                    {}, file, line);
  }
  // Marks a DDC control of the display's monitor as unavailable.
  static void markUnavailable(std::uint32_t id, orvane::Control control) {
    auto ddc = ddcOf(id);
    orvane::prefs().set(orvane::prefsKey(orvane::PrefKey::ddcControlIsUnavailable, ddc->prefsKey(control)), true);
  }
  // The bottom row's buttons, left to right.
  static std::vector<std::shared_ptr<platform::Button>> bottomButtons() {
    std::vector<std::shared_ptr<platform::Button>> out;
    auto row = viewOf(lastRecorded(items(), "the status menu"));
    for (auto& sub : row->subviews())
      if (auto b = std::dynamic_pointer_cast<platform::Button>(sub)) out.push_back(b);
    return out;
  }
};

}  // namespace orvane_test
