// Test fixture of the Displays pane: the app launched on a fixture machine (or
// one written in the test), the settings window open at the Displays pane,
// and the person's hands on the strip and the grid.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/display.h"
#include "platform/widgets/stack_view.h"
#include "settings_fixture.h"
#include "virtual/dummy.h"
#include "virtual/dummy_services.h"

namespace orvane_test {

class DisplaysPaneTest : public SettingsTest {
 protected:
  // Boots the fixture, launches the app through its first pass and shows the Displays pane.
  void open(const std::string& fixture = "status_menu.json", int system = 14) {
    bootMachineFile(fixture);
    if (system == 10)
      platform::sim::setOperatingSystemVersion(10, 15, 0);
    else
      platform::sim::setOperatingSystemVersion(system, 0, 0);
    launchApp();
    pressSettingsButton();
    ASSERT_TRUE(orvane::settingsWindowController()->selectPane("Displays"));
  }
  // The same on a machine whose "displays" array is `displays` (JSON text).
  void openWith(const std::string& displays) {
    const auto path = home() / "machine.json";
    std::ofstream(path) << R"({"model": "MacBookPro18,3", "osVersion": "14.0", "displays": )" << displays << "}";
    open(path.string());
  }
  // A display of a written machine: no DDC, one mode; `extra` adds JSON members.
  static std::string monitor(int id, const std::string& name, const std::string& uuid, const std::string& extra = "") {
    return R"({"name": "m)" + std::to_string(id) + R"(", "displayID": )" + std::to_string(id) +
           R"(, "vendor": 22962, "model": )" + std::to_string(1000 + id) + R"(, "serial": )" + std::to_string(id) +
           R"(, "uuid": )" + (uuid.empty() ? std::string("null") : "\"" + uuid + "\"") +
           R"(, "productName": {"en_US": ")" + name + R"("}, "origin": [)" + std::to_string(id * 2000) +
           R"(, 0], "modes": [{"width": 1920, "height": 1080, "number": 1}])" + extra + "}";
  }

  orvane::DisplaysViewController& pane() { return *orvane::displaysPane(); }
  std::vector<std::string> lines() { return dump(pane()); }
  // The strip's lines of the dump ("strip ...", "entry ...", "over ...").
  std::vector<std::string> strip() {
    std::vector<std::string> out;
    for (auto& line : lines())
      if (line.rfind("strip ", 0) == 0 || line.rfind("entry ", 0) == 0 || line.rfind("over ", 0) == 0)
        out.push_back(line);
    return out;
  }
  // The grid's rows without their numbers: "\"Label:\" | text ...".
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (auto& line : lines())
      if (line.rfind("row ", 0) == 0) out.push_back(line.substr(line.find(' ', 4) + 1));
    return out;
  }
  // The strip's titles in order, "*" before the marked one.
  std::vector<std::string> entries() {
    std::vector<std::string> out;
    for (auto& line : strip()) {
      if (line.rfind("entry ", 0) != 0) continue;
      const auto at = line.find("text \"") + 6;
      out.push_back((line.find(" marked ") != std::string::npos ? "*" : "") + line.substr(at, line.find('"', at) - at));
    }
    return out;
  }
  // The strip button over the title `title`.
  std::shared_ptr<platform::Button> entryButton(const std::string& title, const char* file = __builtin_FILE(),
                                                int line = __builtin_LINE()) {
    return required(findEntryButton(title), "strip entry \"" + title + "\"",
                    [&] { return "the strip shows " + ::testing::PrintToString(entries()); }, file, line);
  }
  std::shared_ptr<platform::Button> findEntryButton(const std::string& title) {
    for (auto& content : pane().deviceSelectorScrolledView->subviews())
      for (auto& view : content->subviews())
        if (auto stack = platform::objectAs<platform::StackView>(view)) {
          auto arranged = stack->arrangedSubviews();
          auto label = arranged.size() == 2 ? platform::objectAs<platform::TextField>(arranged[1]) : nullptr;
          if (label && label->stringValue == title) return platform::objectAs<platform::Button>(arranged[0]);
        }
    return nullptr;
  }
  void clickEntry(const std::string& title, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    entryButton(title, file, line)->performClick();
  }
  ::testing::AssertionResult clickIn(const std::string& idOrTitle) { return click(pane(), idOrTitle); }
  // Types into the pane's field and commits it with Return.
  void typeIn(const std::string& identifier, const std::string& text, const char* file = __builtin_FILE(),
              int line = __builtin_LINE()) {
    auto field = control<platform::TextField>(pane(), identifier, file, line);
    ASSERT_TRUE(platform::sim::typeInto(*field, text)) << identifier;
  }
  // The pane's first pop-up that sends `action` (one without an identifier).
  std::shared_ptr<platform::PopUpButton> popUpSending(const std::string& action, const char* file = __builtin_FILE(),
                                                      int line = __builtin_LINE()) {
    return required(findPopUpSending(action), "pop-up sending " + action,
                    [&] { return describeViewTree(pane().view()); }, file, line);
  }
  // For tests of its absence.
  std::shared_ptr<platform::PopUpButton> findPopUpSending(const std::string& action) {
    std::shared_ptr<platform::PopUpButton> found;
    std::function<void(const std::shared_ptr<platform::View>&)> walk = [&](const std::shared_ptr<platform::View>& v) {
      if (auto popUp = platform::objectAs<platform::PopUpButton>(v); popUp && popUp->action == action && !found)
        found = popUp;
      for (auto& sub : v->subviews()) walk(sub);
    };
    walk(pane().view());
    return found;
  }
  bool has(const std::string& idOrTitle) { return platform::sim::findControl(pane().view(), idOrTitle) != nullptr; }

  static std::shared_ptr<orvane::Display> displayNamed(const std::string& name, const char* file = __builtin_FILE(),
                                                       int line = __builtin_LINE()) {
    std::shared_ptr<orvane::Display> found;
    std::vector<std::string> names;
    for (auto& device : orvane::devices())
      if (auto display = std::dynamic_pointer_cast<orvane::Display>(device)) {
        if (!found && display->name == name) found = display;
        names.push_back(display->name);
      }
    return required(found, "display named " + name,
                    [&] { return "the displays are " + ::testing::PrintToString(names); }, file, line);
  }
  // A dummy of the aspect, named `name` (its own name), stored disconnected.
  static std::shared_ptr<orvane::Dummy> addDummy(std::uint32_t serial, const std::string& name = "") {
    return addedDummy(orvane::addDummy(16, 9, 0, serial, orvane::Dummy::InitialConnection::disconnected,
                                       name.empty() ? std::nullopt : std::optional(name)));
  }
  static void setDeviceValue(const orvane::Device& device, orvane::PrefKey key, platform::Value value) {
    orvane::prefs().set(device.prefsKey(key), std::move(value));
  }
};

}  // namespace orvane_test
