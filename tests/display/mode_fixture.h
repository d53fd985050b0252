// Test fixture of the mode list: boots a machine written in the test (a few
// displays with the modes a case needs) and launches the app on it.
#pragma once

#include <fstream>
#include <string>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/graphics.h"
#include "support/lookups.h"
#include "support/recorded.h"

namespace orvane_test {

class ModeTest : public AppTest {
 protected:
  // Boots a machine whose "displays" array is `displays` (JSON text).
  void bootDisplays(const std::string& displays, const std::string& model = "MacBookPro16,1",
                    const std::string& osVersion = "14.0") {
    const auto path = home() / "machine.json";
    std::ofstream(path) << R"({"model": ")" << model << R"(", "osVersion": ")" << osVersion
                        << R"(", "displays": )" << displays << "}";
    bootMachineFile(path.string());
  }
  // Boots the machine and launches the app through its first pass.
  void launchDisplays(const std::string& displays, const std::string& model = "MacBookPro16,1") {
    bootDisplays(displays, model);
    launchApp();
  }
  static void setAppSetting(orvane::PrefKey key, platform::Value value) {
    orvane::prefs().set(orvane::prefsKey(key), std::move(value));
  }
  // The current mode as the window server has it: "1920x1080 hidpi".
  static std::string serverMode(std::uint32_t id) {
    auto s = platform::sim::displayState(id);
    if (!s) return "none";
    return std::to_string(s->width) + "x" + std::to_string(s->height) + (s->hiDPI ? " hidpi" : "");
  }
  // A monitor with the given modes, the first one current.
  static std::string monitor(std::uint32_t id, const std::string& modes, const std::string& extra = "") {
    return R"({"name": "m)" + std::to_string(id) + R"(", "displayID": )" + std::to_string(id) +
           R"(, "vendor": 22962, "model": )" + std::to_string(1000 + id) + R"(, "serial": )" + std::to_string(id) +
           R"(, "modes": [)" + modes + "]" + extra + "}";
  }
};

}  // namespace orvane_test
