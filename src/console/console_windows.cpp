// The console's look at the windows on the simulated screens.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/widgets.h"

namespace orvane::console {
namespace {

// Prints one line per window in the order openWindows gives them: the window number, quoted title,
// level, frame as origin x,y then width,height, alpha to three places, the content view's alpha
// only when a content view exists, and visible yes or no. The arguments are ignored and it always
// reports success.
bool windows(Console& console, const Args&) {
  for (auto& window : platform::sim::openWindows()) {
    const auto f = window->frame();
    std::string line = "window " + std::to_string(window->windowNumber()) + " " + quotedText(window->title);
    line += " level=" + std::to_string(window->level);
    line += " frame=" + plainNumber(f.origin.x) + "," + plainNumber(f.origin.y) + "," + plainNumber(f.size.width) +
            "," + plainNumber(f.size.height);
    line += " alpha=" + fixed3(window->alphaValue());
    if (auto& view = window->contentView()) line += " content-alpha=" + fixed3(view->alphaValue());
    line += std::string(" visible=") + (window->isVisible() ? "yes" : "no");
    console.print(line);
  }
  return true;
}

}  // namespace

const std::vector<Command>& windowCommands() {
  // Built once, on the first call. The command takes no argument text, needs the app, and may run
  // while an alert is open.
  static const std::vector<Command> part = {
      {"windows", "", "the open windows (title, level, frame, alpha, visible)", windows, NeedsApp::yes,
       WhileAlertOpen::allowed, 0, 0},
  };
  return part;
}

}  // namespace orvane::console
