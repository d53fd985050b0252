// The console's eyes on the on-screen display: the system bezels shown last
// (display, image, filled and total chiclets) and the app's own OSD windows
// open now (display, symbol or text).
#include <string>

#include "console/command_table.h"
#include "console/console.h"
#include "console/console_points.h"
#include "console/console_text.h"
#include "platform/graphics/window_levels.h"
#include "platform/sim/services.h"
#include "platform/sim/widgets.h"
#include "platform/system/osd_manager.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"

namespace orvane::console {
namespace {

// The number of bezels shown when osd gets no count.
constexpr unsigned long long kDefaultBezelCount = 5;

std::string imageText(std::int64_t image) {
  switch (image) {
    case platform::OSDImageNumber::brightness: return "brightness";
    case platform::OSDImageNumber::volume: return "volume";
    case platform::OSDImageNumber::mute: return "mute";
    case platform::OSDImageNumber::none: return "none";
    // Image numbers outside the named ones print as "image N", e.g. "image 7".
    default: return "image " + std::to_string(image);
  }
}

bool osd(Console& console, const Args& args) {
  unsigned long long count = kDefaultBezelCount;
  if (args.size() == 1) {
    auto n = parseUnsigned(args[0], 1000000);
    // A count of zero, or one that parseUnsigned rejects, is refused with the argument quoted.
    if (!n || *n == 0) return console.error("\"" + args[0] + "\" is not a number of bezels");
    count = *n;
  }
  const auto shows = platform::sim::osdShows();
  if (shows.empty()) console.print("no bezels");
  // Only the last count entries print, in their order. Example: with 8 shows and a count of 5,
  // from is 3 and shows[3] through shows[7] print; with fewer shows than the count, from is 0.
  const std::size_t from = shows.size() > count ? shows.size() - static_cast<std::size_t>(count) : 0;
  for (std::size_t i = from; i < shows.size(); ++i) {
    const auto& s = shows[i];
    std::string line = "bezel display " + std::to_string(s.displayID) + " " + imageText(s.image);
    // Chiclets appear only for a bezel with a level, e.g. "bezel display 1 volume 6/16".
    if (s.withLevel) line += " " + std::to_string(s.filledChiclets) + "/" + std::to_string(s.totalChiclets);
    console.print(line);
  }
  // The app's own OSD windows: borderless, at the shielding level, showing a symbol or one line of text.
  for (const auto& window : platform::sim::openWindows()) {
    // Skips null and hidden windows and any window not at the shielding level.
    if (!window || !window->isVisible() || window->level != platform::WindowLevel::shielding) continue;
    const auto& view = window->contentView();
    if (!view) continue;
    // displayRect turns the frame into the console's top-left coordinates, so it reads like
    // displays' output.
    const std::string where = " frame=" + rectText(displayRect(window->frame()));
    // The view's tag is printed as the display. An image view with no image is not a text field
    // either, so its window prints nothing.
    if (auto image = std::dynamic_pointer_cast<platform::ImageView>(view); image && image->image)
      console.print("icon window display " + std::to_string(view->tag) + " " + image->image->name + where);
    else if (auto label = std::dynamic_pointer_cast<platform::TextField>(view))
      console.print("text window display " + std::to_string(view->tag) + " " + quotedText(label->stringValue) + where);
  }
  return true;
}

}  // namespace

const std::vector<Command>& osdCommands() {
  static const std::vector<Command> part = {
      {"osd", "[N]", "the last N (5) system bezels and the app's OSD windows open now", osd, NeedsApp::yes,
       WhileAlertOpen::allowed, 0, 1},
  };
  return part;
}

}  // namespace orvane::console
