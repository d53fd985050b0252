// The console's pictures: `snapshot` writes a PNG of the desktop, the open
// status menu or one window.
#include <filesystem>
#include <optional>

#include "console/command_table.h"
#include "console/console.h"
#include "console/console_key_window.h"
#include "console/console_sliders.h"
#include "console/console_text.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "platform/sim/pictures.h"
#include "platform/sim/widgets.h"
#include "ui/menu_slider_items.h"

namespace orvane::console {
namespace {

// The display's slider rows stacked as items of a menu, as the status menu shows them.
std::shared_ptr<platform::Menu> sliderMenu(Console& console, const std::string& idText) {
  auto id = console.displayArgument(idText);
  if (!id) return nullptr;
  auto display = displayWithID(*id);
  if (!display) {
    console.noAppDisplay(idText);
    return nullptr;
  }
  auto menu = std::make_shared<platform::Menu>();
  for (auto& [control, slider] : displaySliders(display)) addSliderItemToMenu(*menu, slider, false);
  return menu;
}

// Why no picture can be written at `path` (a path of the computer the
// console runs on), if none can: its name does not end in .png, or its
// folder is not there.
std::optional<std::string> picturePathProblem(const std::string& path) {
  if (path.size() < 5 || path.substr(path.size() - 4) != ".png") return "the picture's file name must end in .png";
  const auto folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return std::nullopt;
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  if (status.type() == std::filesystem::file_type::not_found)
    return "the folder " + quotedText(folder.string()) + " does not exist";
  if (!ec && status.type() != std::filesystem::file_type::directory)
    return quotedText(folder.string()) + " is not a folder";
  return std::nullopt;
}

// The picture `what` names (the desktop, the open menu, the open alert, or a
// window by its number or title) written at `path`: its pixel size, or why
// it was not written.
platform::Result<platform::Size> writePicture(const std::string& what, const std::string& path) {
  if (what == "desktop") return platform::sim::writeDesktopPicture(path);
  if (what == "menu") {
    std::shared_ptr<platform::Menu> open;
    for (auto& item : platform::sim::statusItems())
      if (item->menu && item->menu->isOpen()) open = item->menu;
    if (!open) return platform::failure("the menu is not open (open it with menu)");
    return platform::sim::writeMenuPicture(*open, path);
  }
  if (what == "alert") {
    const platform::Alert* open = platform::sim::alertOnScreen();
    if (!open) return platform::failure("no alert is open");
    return platform::sim::writeAlertPicture(*open, path);
  }
  // A window by its number or its title.
  auto named = openWindowNamed(what);
  if (!named) return platform::failure(named.error());
  const auto& window = *named;
  if (!window)
    return platform::failure("no open window " + quotedText(what) +
                             " (see windows; a title is the rest of the line, "
                             "or in quotes where it has blanks in a row)");
  return platform::sim::writeWindowPicture(*window, path);
}

// Says what was written at `path`, or why nothing was.
bool reportPicture(Console& console, const std::string& path, const platform::Result<platform::Size>& written) {
  if (!written) return console.error(written.error());
  console.print("snapshot " + path + " " + plainNumber(written->width) + "x" + plainNumber(written->height));
  return true;
}

bool snapshot(Console& console, const Args& args) {
  if (auto problem = picturePathProblem(args[0])) return console.error(*problem);
  const std::string& path = args[0];
  if (args.size() == 3 && args[1] == "sliders") {
    auto menu = sliderMenu(console, args[2]);
    if (!menu) return false;
    return reportPicture(console, path, platform::sim::writeMenuPicture(*menu, path));
  }
  // A window's title may have blanks: the rest of the line is the title.
  std::string what = args.size() == 1 ? "desktop" : args[1];
  for (std::size_t i = 2; i < args.size(); ++i) what += " " + args[i];
  return reportPicture(console, path, writePicture(what, path));
}

}  // namespace

const std::vector<Command>& pictureCommands() {
  static const std::vector<Command> part = {
      {"snapshot", "FILE.png [desktop|menu|alert|WINDOW|sliders ID]",
       "a picture of the desktop, the open menu, the open alert, a window (its number or title: the rest of the "
       "line) or a display's slider rows; never written through a symbolic link at FILE.png",
       snapshot, NeedsApp::yes, WhileAlertOpen::allowed, 1, kManyArguments},
  };
  return part;
}

}  // namespace orvane::console
