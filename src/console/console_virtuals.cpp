// The console's virtual displays and display streams: the virtual displays
// the window server has, made and let go of as another application would or
// ended as the system would; the display streams every program made; and the
// frames a display's running streams are given.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/command_table.h"
#include "console/console.h"
#include "console/console_text.h"
#include "platform/graphics/display_stream.h"
#include "platform/sim/display_streams.h"
#include "platform/sim/graphics.h"

namespace orvane::console {
namespace {

namespace sim = platform::sim;

// Pads to at least four uppercase hex digits, so 0x5A becomes "0x005A"; wider values keep every
// digit, and the 16-byte buffer holds "0x" plus eight digits and the terminator.
std::string hex4(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", value);
  return text;
}

// Reads as WIDTHxHEIGHT@RATE, such as "2560x1440@60", with the rate passed through plainNumber.
std::string modeText(const platform::VirtualDisplayMode& mode) {
  return std::to_string(mode.width) + "x" + std::to_string(mode.height) + "@" + plainNumber(mode.refreshRate);
}

// Writes one line per virtual display, with its modes summed up as a count plus the first and
// last. An offline display's line stops after hidpi with " offline", because its current mode,
// origin and uuid are added only while it is online.
std::string virtualLine(const sim::VirtualDisplayRecord& v) {
  // The physical size is rounded to a tenth of a millimetre: 597.234 becomes round(5972.34) / 10 =
  // 597.2.
  std::string line = "virtual " + std::to_string(v.id) + " " + quotedText(v.name) + " vendor=" + hex4(v.vendorID) +
                     " product=" + hex4(v.productID) + " serial=" + std::to_string(v.serial) +
                     " size=" + plainNumber(std::round(v.sizeInMillimeters.width * 10) / 10) + "x" +
                     plainNumber(std::round(v.sizeInMillimeters.height * 10) / 10) + "mm";
  line += " modes=" + std::to_string(v.modes.size());
  if (!v.modes.empty()) line += " first=" + modeText(v.modes.front()) + " last=" + modeText(v.modes.back());
  line += std::string(" hidpi=") + (v.hiDPI ? "yes" : "no");
  if (!v.online) return line + " offline";
  line += " current=#" + std::to_string(v.currentModeNumber) + " " + std::to_string(v.currentWidth) + "x" +
          std::to_string(v.currentHeight) + (v.currentHiDPI ? " hidpi" : "");
  line += " origin=" + plainNumber(v.origin.x) + "," + plainNumber(v.origin.y);
  // A display with no UUID shows "-".
  line += " uuid=" + v.uuid.value_or("-");
  return line;
}

// "2560x1440" as two positive sizes.
std::optional<std::pair<std::uint32_t, std::uint32_t>> parseSize(const std::string& text) {
  // The text splits at the first 'x'. Each side is read with a limit of 65535, and a zero side is
  // refused.
  const auto x = text.find('x');
  if (x == std::string::npos) return std::nullopt;
  auto width = parseUnsigned(text.substr(0, x), 65535);
  auto height = parseUnsigned(text.substr(x + 1), 65535);
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(*width), static_cast<std::uint32_t>(*height));
}

// What the window server has of the virtual display `id` now, and how many
// are live, as an answer's end: ": offline; live 1", ": no longer listed;
// live 1 (1 ended but not released by its owner)".
std::string virtualStateText(std::uint32_t id) {
  // Listed displays include offline ones, so only displays missing from the list make the live
  // count exceed all.size().
  const auto all = sim::virtualDisplays();
  const auto it = std::find_if(all.begin(), all.end(), [id](auto& v) { return v.id == id; });
  std::string text = it == all.end() ? ": no longer listed" : it->online ? ": online" : ": offline";
  const int live = sim::liveVirtualDisplayCount();
  text += "; live " + std::to_string(live);
  // An ended display the window server lists no more still counts while
  // its owner holds it.
  if (const int unlisted = live - static_cast<int>(all.size()); unlisted > 0)
    text += " (" + std::to_string(unlisted) + " ended but not released by " + (unlisted == 1 ? "its owner" : "their owners") + ")";
  return text;
}

// Reports the bad text itself, so a caller only needs to return false on nullopt.
std::optional<std::uint32_t> idArgument(Console& console, const std::string& text) {
  auto id = parseUnsigned(text, 0xFFFFFFFF);
  if (!id) {
    console.error(quotedText(text) + " is not a display ID");
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*id);
}


bool virtuals(Console& console, const Args& args) {
  // With no arguments the command lists; "list" followed by anything else falls through to the
  // usage error.
  const std::string what = args.empty() ? "list" : args[0];
  if (what == "list" && args.size() <= 1) {
    for (auto& v : sim::virtualDisplays()) console.print(virtualLine(v));
    console.print("live " + std::to_string(sim::liveVirtualDisplayCount()));
    return true;
  }
  // Takes exactly a name and a size. The name goes to the window server as given.
  if (what == "add" && args.size() == 3) {
    auto size = parseSize(args[2]);
    if (!size) return console.error(quotedText(args[2]) + " is not a size such as 2560x1440");
    auto id = sim::addOtherApplicationVirtualDisplay(args[1], size->first, size->second);
    if (!id) return console.error(id.error());
    console.print("virtual " + std::to_string(*id) + " " + quotedText(args[1]) + " added");
    console.settle();
    return true;
  }
  // "remove" releases the display as its owning application would, and "end" terminates it as the
  // system would; both then answer with what is left.
  if ((what == "remove" || what == "end") && args.size() == 2) {
    auto id = idArgument(console, args[1]);
    if (!id) return false;
    // Named as the window server listed it before, which it may not after.
    std::string name;
    for (auto& v : sim::virtualDisplays())
      if (v.id == *id) name = " " + quotedText(v.name);
    const std::string done = what == "remove" ? "removed" : "ended";
    // The lambda copies the ID and the finished words, so the read-back can build "virtual 3
    // "Name" removed: no longer listed; live 0" after the display is gone.
    const auto answer = console.beginReadBack(
        [id = *id, words = "virtual " + std::to_string(*id) + name + " " + done] { return words + virtualStateText(id); });
    const auto carried =
        what == "remove" ? sim::removeOtherApplicationVirtualDisplay(*id) : sim::terminateVirtualDisplay(*id);
    // On failure the error returns before settle and finishAnswer, so the read-back is never
    // finished.
    if (!carried) return console.error(carried.error());
    console.settle();
    console.finishAnswer(answer);
    return true;
  }
  // Any other word or argument count lands here.
  return console.usageError("virtuals");
}

std::string streamLine(const sim::DisplayStreamRecord& s) {
  std::string line = "stream " + std::to_string(s.id) + " display=" + std::to_string(s.display) +
                     " output=" + std::to_string(s.outputWidth) + "x" + std::to_string(s.outputHeight) +
                     " format=" + sim::pixelFormatName(s.pixelFormat) + " cursor=" + (s.showCursor ? "shown" : "hidden");
  // Without a source rectangle the stream captures the whole display, shown as "source=whole".
  if (s.sourceRect)
    line += " source=" + plainNumber(s.sourceRect->origin.x) + "," + plainNumber(s.sourceRect->origin.y) + "," +
            plainNumber(s.sourceRect->size.width) + "," + plainNumber(s.sourceRect->size.height);
  else
    line += " source=whole";
  line += " queue=" + s.queueLabel + " state=" + sim::streamStateName(s.state);
  line += " frames=" + std::to_string(s.frameCount);
  // Only the newest delivered frame is described, and its surface is shown only when the ID is
  // nonzero.
  if (!s.frames.empty()) {
    const auto& last = s.frames.back();
    line += " last=" + platform::displayStreamFrameStatusName(last.status);
    if (last.surfaceID) line += " surface=" + std::to_string(last.surfaceID);
  }
  if (s.sourceGone) line += " source-gone";
  if (s.released) line += " released";
  return line;
}

// Arguments are ignored; the command table gives streams none.
bool streams(Console& console, const Args&) {
  const auto all = sim::displayStreams();
  if (all.empty()) {
    console.print("no streams");
    return true;
  }
  // Each display is collected once, in the order it first appears, so each gets a single
  // running-count line after all the stream lines.
  std::vector<platform::DisplayID> displays;
  for (auto& s : all) {
    console.print(streamLine(s));
    if (std::find(displays.begin(), displays.end(), s.display) == displays.end()) displays.push_back(s.display);
  }
  for (auto id : displays)
    console.print("running on display " + std::to_string(id) + ": " + std::to_string(sim::runningStreamCount(id)));
  return true;
}

bool frame(Console& console, const Args& args) {
  // args[0] is read without a size check, which relies on the table's lower bound of 1 for frame.
  auto id = idArgument(console, args[0]);
  if (!id) return false;
  using Status = platform::DisplayStreamFrameStatus;
  // With no second argument the frame is complete.
  Status status = Status::frameComplete;
  if (args.size() == 2) {
    if (args[1] == "complete")
      status = Status::frameComplete;
    else if (args[1] == "idle")
      status = Status::frameIdle;
    else if (args[1] == "blank")
      status = Status::frameBlank;
    else
      return console.error("the frame's status must be complete, idle or blank");
  }
  const int reached = sim::deliverDisplayFrame(*id, status);
  // The count decides the plural: 1 gives "running stream", while 0 or 2 gives "running streams".
  console.print("frame " + platform::displayStreamFrameStatusName(status) + " to " + std::to_string(reached) +
                " running stream" + (reached == 1 ? "" : "s") + " of display " + std::to_string(*id));
  console.settle();
  return true;
}

}  // namespace

// The table is built once on first call, and the same vector is returned by reference each time.
// Each entry's trailing two numbers match the argument counts its handler accepts: virtuals up to
// 3, streams none, frame 1 or 2.
const std::vector<Command>& virtualCommands() {
  static const std::vector<Command> part = {
      {"virtuals", "[list | add NAME WxH | remove ID | end ID]",
       "the virtual displays and how many are live; add or remove one as another application, or end one as the "
       "system does (each answers what is left of it and how many are live)",
       virtuals, NeedsApp::yes, WhileAlertOpen::refused, 0, 3},
      {"streams", "", "every display stream made, and how many run on each display", streams, NeedsApp::yes,
       WhileAlertOpen::allowed, 0, 0},
      {"frame", "ID [complete|idle|blank]",
       "give display ID's running streams one more frame (complete by default; the window server gives them "
       "complete frames by itself when they start and when the display's picture changes)",
       frame, NeedsApp::yes, WhileAlertOpen::refused, 1, 2},
  };
  return part;
}

}  // namespace orvane::console
