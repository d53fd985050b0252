// The console's pictures: `snapshot` writes a PNG of the desktop, the open
// status menu or one window.
#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/sim/pictures.h"
#include "platform/sim/widgets.h"

namespace orvane::console {
namespace {

bool snapshot(Console& console, const Args& args) {
  if (args.empty() || args.size() > 2) return console.error("snapshot needs FILE.png and optionally desktop, menu or a window");
  const std::string& path = args[0];
  if (path.size() < 5 || path.substr(path.size() - 4) != ".png") return console.error("the picture's file name must end in .png");
  const std::string what = args.size() == 2 ? args[1] : "desktop";
  std::string why;
  platform::Size size;
  bool ok = false;
  if (what == "desktop") {
    ok = platform::sim::writeDesktopPicture(path, why, &size);
  } else if (what == "menu") {
    std::shared_ptr<platform::Menu> open;
    for (auto& item : platform::sim::statusItems())
      if (item->menu && item->menu->isOpen()) open = item->menu;
    if (!open) return console.error("the menu is not open (open it with menu)");
    ok = platform::sim::writeMenuPicture(*open, path, why, &size);
  } else {
    // A window by its number or its title.
    std::shared_ptr<platform::Window> found;
    for (auto& w : platform::sim::openWindows())
      if (std::to_string(w->windowNumber()) == what || w->title == what) {
        found = w;
        break;
      }
    if (!found) return console.error("no open window " + quotedText(what) + " (see windows)");
    ok = platform::sim::writeWindowPicture(*found, path, why, &size);
  }
  if (!ok) return console.error(why);
  console.print("snapshot " + path + " " + plainNumber(size.width) + "x" + plainNumber(size.height));
  return true;
}

}  // namespace

const std::vector<Command>& pictureCommands() {
  static const std::vector<Command> part = {
      {"snapshot", "FILE.png [desktop|menu|WINDOW]", "a picture of the desktop, the open menu or a window", snapshot,
       NeedsApp::yes, WhileAlertOpen::allowed, 1, 2},
  };
  return part;
}

}  // namespace orvane::console
