// The console's mouse: where the pointer is, and moving it.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_points.h"
#include "console/console_text.h"
#include "platform/sim/input.h"
#include "platform/sim/services.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// Reports with no arguments and moves the pointer with two. The table allows 0 to 2 arguments, so
// a single argument reaches usageError.
bool mouse(Console& console, const Args& args) {
  if (args.empty()) {
    // Where the pointer is, and every move of the cursor a program asked for.
    const auto p = displayPoint(platform::mouseLocation());
    console.print("mouse " + pointText(p) + " " + whereOnScreens(p));
    for (auto& m : sim::cursorMoves()) {
      std::string line = "cursor moved to (" + plainNumber(m.point.x) + ", " + plainNumber(m.point.y) +
                         ") of display " + std::to_string(m.display);
      // Each recorded move ends in either the mouse position it produced or the refusal's status
      // name.
      if (m.status == platform::GraphicsStatus::success)
        line += ": mouse " + pointText(displayPoint(m.location));
      else
        line += ": refused (" + platform::graphicsStatusName(m.status) + ")";
      console.print(line);
    }
    return true;
  }
  if (args.size() != 2) return console.usageError("mouse");
  auto x = parseNumber(args[0]), y = parseNumber(args[1]);
  if (!x || !y) return console.error("mouse needs X and Y as numbers");
  const platform::Point p{*x, *y};
  // The point is given in console coordinates and flipped before it is set. The reply prints p
  // itself rather than reading the location back.
  sim::setMouseLocation(screenPoint(p));
  console.print("mouse " + pointText(p) + " " + whereOnScreens(p));
  return true;
}

}  // namespace

const std::vector<Command>& pointerCommands() {
  // WhileAlertOpen::refused keeps the pointer from being moved while an alert is open, unlike the
  // read-only commands.
  static const std::vector<Command> part = {
      {"mouse", "[X Y]",
       "move the mouse to a point in the coordinates displays prints (origin at the main display's top-left, y "
       "down; on the screens or outside them); without a point, where it is and the cursor moves programs made",
       mouse, NeedsApp::yes, WhileAlertOpen::refused, 0, 2},
  };
  return part;
}

}  // namespace orvane::console
