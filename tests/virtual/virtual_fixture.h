// Test fixture of the virtual displays: a fresh simulated Mac (the default
// one unless a test boots another) and fresh app globals, with readers of the
// window server's virtual displays and of the per-dummy settings.
#pragma once

#include <optional>
#include <string>

#include "support/app_fixture.h"
#include "base/prefs.h"
#include "platform/sim/graphics.h"
#include "support/lookups.h"
#include "support/recorded.h"
#include "virtual/dummy.h"

namespace orvane_test {

class VirtualTest : public AppTest {
 protected:
  // The window server's record of the virtual display with this ID.
  static std::optional<platform::sim::VirtualDisplayRecord> systemVirtualDisplay(
      platform::DisplayID id, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    std::optional<platform::sim::VirtualDisplayRecord> found;
    std::vector<platform::DisplayID> ids;
    for (auto& record : platform::sim::virtualDisplays()) {
      if (record.id == id && !found) found = record;
      ids.push_back(record.id);
    }
    return required(found, "virtual display " + std::to_string(id) + " on the window server",
                    [&] { return "its virtual displays are " + ::testing::PrintToString(ids); }, file, line);
  }
  static void store(orvane::PrefKey key, std::uint32_t serial, platform::Value value) {
    orvane::prefs().set(orvane::dummyPrefsKey(key, serial), std::move(value));
  }
  static std::optional<platform::Value> stored(orvane::PrefKey key, std::uint32_t serial) {
    return orvane::prefs().object(orvane::dummyPrefsKey(key, serial));
  }
  static void storeApp(orvane::PrefKey key, platform::Value value) {
    orvane::prefs().set(orvane::prefsKey(key), std::move(value));
  }
};

}  // namespace orvane_test
