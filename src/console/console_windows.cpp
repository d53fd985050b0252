// The console's look at the windows on the simulated screens.
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/widgets.h"

namespace orvane::console {

bool Console::windows(const Args& args) {
  if (!args.empty()) return error("windows takes no arguments");
  for (auto& window : platform::sim::openWindows()) {
    const auto f = window->frame();
    std::string line = "window " + std::to_string(window->windowNumber()) + " " + quotedText(window->title);
    line += " level=" + std::to_string(window->level);
    line += " frame=" + plainNumber(f.origin.x) + "," + plainNumber(f.origin.y) + "," + plainNumber(f.size.width) +
            "," + plainNumber(f.size.height);
    line += " alpha=" + fixed3(window->alphaValue());
    if (auto& view = window->contentView()) line += " content-alpha=" + fixed3(view->alphaValue());
    line += std::string(" visible=") + (window->isVisible() ? "yes" : "no");
    print(line);
  }
  return true;
}

}  // namespace orvane::console
