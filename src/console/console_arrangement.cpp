// The console's arrangement commands: the person rearranging the displays in
// the system's own settings (not through the app), so that the app's reaction
// can be watched, and the window server's record of configurations.
#include <algorithm>

#include "console/command_table.h"
#include "console/console.h"
#include "console/console_lines.h"
#include "console/console_text.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/displays.h"
#include "platform/sim/graphics.h"

namespace orvane::console {
namespace {

// How many configurations `transactions` shows without a number.
constexpr unsigned long long kDefaultTransactionCount = 10;

// One change, completed permanently as the system's settings do. Empty when it
// went through, else why not.
struct Change {
  enum class Kind { origin, mirror };
  Kind kind;
  std::uint32_t display;
  std::int32_t x = 0, y = 0;
  std::uint32_t source = platform::kNoDisplay;
};

// Opens one configuration, applies the changes in order and stops at the first one the window
// server refuses, so a refused change leaves nothing partly applied. Only if all of them succeed
// is the configuration completed permanently. An empty list goes straight to completing.
std::optional<std::string> configure(const std::vector<Change>& changes) {
  platform::ConfigurationRef config;
  platform::beginConfiguration(config);
  for (auto& c : changes) {
    const auto status = c.kind == Change::Kind::origin
                            ? platform::configureDisplayOrigin(config, c.display, c.x, c.y)
                            : platform::configureDisplayMirrorOfDisplay(config, c.display, c.source);
    if (status != platform::GraphicsStatus::success) {
      // The begun configuration is cancelled before returning, so it is not left open and no
      // earlier change in the list is completed.
      platform::cancelConfiguration(config);
      return "the window server refused the change of display " + std::to_string(c.display) + " (" +
             platform::graphicsStatusName(status) + ")";
    }
  }
  const auto status = platform::completeConfiguration(config, platform::ConfigureOption::permanently);
  if (status != platform::GraphicsStatus::success)
    return "the window server could not complete the configuration (" + platform::graphicsStatusName(status) + ")";
  return std::nullopt;
}

// Carries out the changes and answers where `display` is now, as the window
// server has it, and where each other display went that moved, before what
// the app makes of it.
bool arrange(Console& console, std::uint32_t display, const std::vector<Change>& changes) {
  // The answer is begun before the window server is touched and finished only if configure
  // succeeds; on failure the error is returned and the answer is never finished.
  const auto answer = console.beginReadBack(
      [display] { return "display " + std::to_string(display) + " " + displayPlaceText(display); });
  // The display the answer already covers is passed here, so the report of moved displays is about
  // the other displays.
  console.reportMovedDisplays(answer, {display});
  if (auto why = configure(changes)) return console.error(*why);
  console.finishAnswer(answer);
  return true;
}

// args[1] is either another display or "off". For example, "mirror 3 off" keeps source at
// kNoDisplay and yields the single change {mirror, 3, 0, 0, kNoDisplay}. A display naming itself
// as master is refused before any configuration begins.
bool mirror(Console& console, const Args& args) {
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  std::uint32_t source = platform::kNoDisplay;
  if (args[1] != "off") {
    auto master = console.displayArgument(args[1]);
    if (!master) return false;
    if (*master == *display) return console.error("a display cannot mirror itself");
    source = *master;
  }
  return arrange(console, *display, {{Change::Kind::mirror, *display, 0, 0, source}});
}

// The main display is the one whose origin is 0,0, so every online display is shifted by the
// chosen display's origin. For example, with the chosen display at (1920,0) and the old main
// display at (0,0), the chosen display goes to (0,0) and the old main display to (-1920,0).
bool mainDisplay(Console& console, const Args& args) {
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  // state is present because displayArgument already refused any display without one. A display
  // that is offline or mirroring another has no picture of its own, so it cannot become the main
  // display.
  const auto state = platform::sim::displayState(*display);
  if (!state->online || state->mirrorOf) return console.error("display " + args[0] + " shows no picture of its own");
  const auto origin = state->bounds.origin;
  std::vector<Change> changes;
  // Every shift goes into the one configuration, so the displays keep their places relative to
  // each other. At most 64 online displays are listed.
  for (auto id : platform::onlineDisplayList(64).displays) {
    const auto b = platform::displayBounds(id).origin;
    changes.push_back({Change::Kind::origin, id, static_cast<std::int32_t>(b.x - origin.x),
                       static_cast<std::int32_t>(b.y - origin.y)});
  }
  // The answer reads the main display after the change, not the chosen display's place.
  const auto answer = console.beginReadBack(
      [] { return mainDisplayText(platform::mainDisplayID()); });
  console.reportMovedDisplays(answer, {*display});
  if (auto why = configure(changes)) return console.error(*why);
  console.finishAnswer(answer);
  return true;
}

bool move(Console& console, const Args& args) {
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  const std::string& side = args[1];
  const std::string& align = args[2];
  const bool horizontal = side == "left" || side == "right";
  const bool vertical = side == "above" || side == "below";
  // Checking the side first lets the alignment check below depend on it: top and bottom only make
  // sense beside the main display, left and right only above or below it.
  if (!horizontal && !vertical) return console.error("the side must be left, right, above or below");
  const bool alignOk = align == "centre" || (horizontal && (align == "top" || align == "bottom")) ||
                       (vertical && (align == "left" || align == "right"));
  if (!alignOk)
    return console.error(horizontal ? "beside a display the alignment must be top, centre or bottom"
                            : "above or below a display the alignment must be left, centre or right");
  const auto main = platform::mainDisplayID();
  // A display cannot be placed beside itself, so the main display is refused.
  if (main == *display) return console.error("display " + args[0] + " is the main display; move another one beside it");
  const auto a = platform::displayBounds(*display);
  const auto b = platform::displayBounds(main);
  double x = 0, y = 0;
  // Flush against the main display, as the system's arrangement snaps it.
  if (horizontal) {
    // y grows downward, so "above" subtracts the moved display's height from the main display's
    // top. For example, with the main display at 0,0 sized 1920x1080 and a 1280x1024 display put
    // right and centred, x=1920 and y=(1080-1024)/2=28.
    x = side == "left" ? b.minX() - a.size.width : b.maxX();
    y = align == "top" ? b.minY() : align == "bottom" ? b.maxY() - a.size.height
                                                       : b.minY() + (b.size.height - a.size.height) / 2;
  } else {
    y = side == "above" ? b.minY() - a.size.height : b.maxY();
    x = align == "left" ? b.minX() : align == "right" ? b.maxX() - a.size.width
                                                       : b.minX() + (b.size.width - a.size.width) / 2;
  }
  // The cast truncates a half-pixel centre: a height difference of 55 gives 27.5, which becomes
  // 27.
  return arrange(console, *display,
                 {{Change::Kind::origin, *display, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)}});
}

// The system reports another angle than the display's own rotation.
bool angle(Console& console, const Args& args) {
  auto display = console.displayArgument(args[0]);
  if (!display) return false;
  // degrees stays empty for "off", and setReportedRotation takes that to mean the display's own
  // rotation again.
  std::optional<double> degrees;
  if (args[1] != "off") {
    degrees = parseNumber(args[1]);
    if (!degrees) return console.error("\"" + args[1] + "\" is not an angle in degrees");
  }
  // What the system reports then, and the display's own rotation when it reports another.
  const auto answer = console.beginReadBack([display = *display] {
    const auto state = platform::sim::displayState(display);
    const double reported = platform::displayRotation(display);
    std::string line =
        "the system reports display " + std::to_string(display) + " turned by " + plainNumber(reported) + " degrees";
    // The state is checked because displayState can return none. The display's own rotation is
    // added only when the reported angle differs from it.
    if (state && reported != state->rotation) line += " (its own rotation: " + std::to_string(state->rotation) + ")";
    return line;
  });
  console.reportMovedDisplays(answer, {*display});
  // A failure here is worded as an unknown display, with the list of displays that exist.
  if (!platform::sim::setReportedRotation(*display, degrees)) return console.error(Console::noDisplayText(args[0]));
  console.finishAnswer(answer);
  return true;
}

bool transactions(Console& console, const Args& args) {
  // N must lie between 1 and 1000000; zero and text that is not a number are refused.
  unsigned long long count = kDefaultTransactionCount;
  if (args.size() == 1) {
    auto n = parseUnsigned(args[0], 1000000);
    if (!n || *n == 0) return console.error("\"" + args[0] + "\" is not a number of transactions");
    count = *n;
  }
  const auto log = platform::sim::transactionLog();
  if (log.empty()) {
    console.print("no transactions");
    return true;
  }
  // Only the newest `count` entries are printed, oldest first. For example, a log of 25 with N=10
  // starts at 15 and prints entries 15 to 24; when N is at least the log size, the whole log is
  // printed.
  const std::size_t from = log.size() > count ? log.size() - static_cast<std::size_t>(count) : 0;
  for (std::size_t i = from; i < log.size(); ++i)
    console.print("transaction " + std::to_string(log[i].id) + ": " + platform::sim::describeTransaction(log[i]));
  return true;
}

}  // namespace

// The table is built once and shared. In each entry, the last two numbers match the fewest and
// most arguments the handler reads.
const std::vector<Command>& arrangementCommands() {
  static const std::vector<Command> part = {
      {"mirror", "ID MASTER|off",
       "display ID shows MASTER, or stops mirroring (the system's own arrangement); answers where it is then, and "
       "where each other display that moved is",
       mirror,
       NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
      {"main", "ID",
       "make display ID the main display (the system's own arrangement); answers the main display then, and where "
       "each other display that moved is",
       mainDisplay, NeedsApp::yes, WhileAlertOpen::refused, 1, 1},
      {"move", "ID SIDE ALIGN",
       "put display ID left|right|above|below the main display, aligned top|centre|bottom (beside) or "
       "left|centre|right (above, below); answers where it is then, and where each other display that moved is",
       move, NeedsApp::yes, WhileAlertOpen::refused, 3, 3},
      {"angle", "ID DEGREES|off",
       "the system reports display ID turned by DEGREES (45: between quarter turns) while its picture stays as it "
       "is; off: its own rotation; answers what the system reports then",
       angle, NeedsApp::yes, WhileAlertOpen::refused, 2, 2},
      {"transactions", "[N]", "the window server's last N (10) configuration transactions", transactions,
       NeedsApp::no, WhileAlertOpen::allowed, 0, 1},
  };
  return part;
}

}  // namespace orvane::console
