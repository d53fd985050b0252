// The console's look at a display's modes as the app knows them: the mode
// list in the order the resolution slider walks it.
#include "console/console.h"
#include "console/console_text.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "display/resolution_order.h"

namespace orvane::console {
namespace {

// Prints one line per mode of the display named by the only argument. It returns false when
// displayArgument yields no id, and hands a display the app does not know to noAppDisplay.
bool modes(Console& console, const Args& args) {
  auto id = console.displayArgument(args[0]);
  if (!id) return false;
  auto display = displayWithID(*id);
  if (!display) return console.noAppDisplay(args[0]);
  const ResolutionTitleStyle title{.includeRefreshAndDepth = true, .includeDPI = true};
  // sliderOrder gives pairs of mode number and mode. An empty list prints "no modes" and still
  // returns true.
  const auto ordered = sliderOrder(resolutionList(display->resolutions));
  if (ordered.empty()) console.print("no modes");
  for (const auto& [number, mode] : ordered) {
    // Example: mode 12 at 2560x1440, HiDPI and 8 bits per sample prints "mode 12 2560x1440 hidpi",
    // then the quoted refresh, "8bpc" and the quoted title with refresh, depth and DPI.
    std::string line = "mode " + std::to_string(number) + " " + std::to_string(mode.width) + "x" +
                       std::to_string(mode.height) + (mode.hiDPI ? " hidpi" : " lodpi") + " " +
                       quotedText(mode.refreshString) + " " + std::to_string(mode.bitsPerSample) + "bpc " +
                       quotedText(display->resolutionTitle(number, title));
    // The three markers are checked independently, so one mode can end "current native default".
    if (number == display->resolutionModeNumber) line += " current";
    if (number == display->referenceModes.nativeResolutionModeNumber) line += " native";
    if (number == display->referenceModes.defaultResolutionModeNumber) line += " default";
    console.print(line);
  }
  return true;
}

}  // namespace

const std::vector<Command>& modeCommands() {
  static const std::vector<Command> part = {
      {"modes", "ID", "the app's modes of a display, in slider order", modes, NeedsApp::yes,
       WhileAlertOpen::allowed, 1, 1},
  };
  return part;
}

}  // namespace orvane::console
