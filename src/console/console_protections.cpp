// The console's look at a display's protection records, as the app stored them.
#include "base/prefs.h"
#include "console/console.h"
#include "console/console_text.h"
#include "display/display.h"
#include "display/display_lookup.h"

namespace orvane::console {
namespace {

bool protections(Console& console, const Args& args) {
  auto id = console.displayArgument(args[0]);
  if (!id) return false;
  auto display = displayWithID(*id, IncludeMementos::yes);
  if (!display) return console.error("the app has no display " + args[0]);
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

const std::vector<Command>& protectionCommands() {
  static const std::vector<Command> part = {
      {"protections", "ID", "a display's protection records", protections, NeedsApp::yes, WhileAlertOpen::allowed, 1,
       1},
  };
  return part;
}

}  // namespace orvane::console
