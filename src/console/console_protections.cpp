// The console's look at a display's protection records, as the app stored
// them, and its word when the main-display protection acts.
#include "console/console_protections.h"

#include <memory>

#include "base/prefs.h"
#include "console/console.h"
#include "console/console_text.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/graphics/displays.h"

namespace orvane::console {
namespace {

// Whether the app's main-display protection holds for `display`: its record
// holds the newest token (a later main display set by other means pauses it).
bool holdsMainProtection(const Display& display) {
  return display.prefsExists(PrefKey::protectAsMain) &&
         display.prefsInteger(PrefKey::protectAsMain) == prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken));
}

bool protections(Console& console, const Args& args) {
  auto id = console.displayArgument(args[0]);
  if (!id) return false;
  auto display = displayWithID(*id, IncludeMementos::yes);
  if (!display) return console.noAppDisplay(args[0]);
  const std::int64_t token = prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken));
  bool any = false;
  for (PrefKey key : {PrefKey::protectResolution, PrefKey::protectResolutionMode, PrefKey::protectRefreshRate,
                      PrefKey::protectRefreshRateMode, PrefKey::protectRotation, PrefKey::protectHDR,
                      PrefKey::protectAsMain}) {
    auto value = prefs().object(display->prefsKey(key));
    if (!value) continue;
    any = true;
    std::string line = std::string(rawValue(key)) + " = " + oneLine(value->description());
    if (key == PrefKey::protectAsMain)
      line += (prefs().integerForKey(display->prefsKey(key)) == token ? " (holds the newest token " : " (older than ") +
              std::to_string(token) + ")";
    console.print(line);
  }
  if (!any) console.print("no protections");
  return true;
}

}  // namespace

platform::ReconfigurationCallbackToken watchMainDisplayProtection(Console& console) {
  // The main display as last seen by a callback: a change the person made
  // is seen by the callbacks of its own configuration, before the pass that
  // may put the protected display back.
  auto known = std::make_shared<std::uint32_t>(platform::mainDisplayID());
  return platform::registerReconfigurationCallback([&console, known](platform::DisplayID, std::uint32_t flags) {
    if (flags & platform::ReconfigurationFlag::beginConfiguration) return;
    const auto main = platform::mainDisplayID();
    if (main == *known) return;
    *known = main;
    const auto display = displayWithID(main);
    if (!display || !holdsMainProtection(*display)) return;
    console.print(mainDisplayText(main) + " again: the app put it back, as its main status is protected (" +
                  quotedText(display->displayedName()) + " > \"Config Protection\" > \"Protect Main Status\")");
  });
}

const std::vector<Command>& protectionCommands() {
  static const std::vector<Command> part = {
      {"protections", "ID", "a display's protection records", protections, NeedsApp::yes, WhileAlertOpen::allowed, 1,
       1},
  };
  return part;
}

}  // namespace orvane::console
