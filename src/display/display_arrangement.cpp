/*
 * Changes the desktop arrangement through the window server's configuration calls. Each operation
 * reads bounds, rotations and modes first, then queues origin, mirror or mode changes on a
 * Transaction whose destructor commits them all at once, permanently. The identical-display groups
 * live in one function-local list that regroupIdenticalDisplays rebuilds and the lookups only
 * read. swapIdenticalDisplays records both displays, applies rotations through
 * Display::setRotation, commits modes and origins together, and only then brings HDR in line with
 * the recorded states.
 */
#include "display/display_arrangement.h"

#include <algorithm>
#include <optional>

#include "base/log.h"
#include "display/display.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"

namespace orvane {
namespace {

// One configuration transaction, completed permanently when it goes out of use.
class Transaction {
 public:
  // The scope of a Transaction bounds one change. Copying is deleted so that each begun
  // configuration is completed exactly once.
  Transaction() { platform::beginConfiguration(config_); }
  ~Transaction() { platform::completeConfiguration(config_, platform::ConfigureOption::permanently); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // The cast truncates toward zero: -1.5 becomes -1 and 320.7 becomes 320.
  void origin(std::uint32_t display, double x, double y) {
    // Origins are whole numbers; the fraction is dropped.
    platform::configureDisplayOrigin(config_, display, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  }
  void mirror(std::uint32_t display, std::uint32_t source) {
    platform::configureDisplayMirrorOfDisplay(config_, display, source);
  }
  void mode(std::uint32_t display, std::uint32_t modeNumber) {
    platform::configureDisplayMode(config_, display, modeNumber);
  }

 private:
  platform::ConfigurationRef config_;
};

// One list is shared by every function here and created on first use; regroupIdenticalDisplays
// refills it and resetIdenticalDisplays empties it.
std::vector<DisplayGroup>& identicalGroups() {
  static std::vector<DisplayGroup> groups;
  return groups;
}

bool isPortrait(int rotation) { return rotation == 90 || rotation == 270; }

// Apple-capable, Apple-made, dummy and non-HDR displays count as HDR off without asking the window
// server.
bool hdrState(const Display& d) {
  if (d.isAppleCapable || d.isAppleMade || d.isDummy || !d.hasHDR) return false;
  return platform::displayIsHDREnabled(d.identifier);
}

// What swapIdenticalDisplays records of each display before changing anything.
struct Recorded {
  platform::Point origin;
  int rotation = 0;
  bool portrait = false;
  bool hdr = false;
  std::optional<DisplayResolution> mode;
};

// Origin and rotation come live from the window server, not from cached fields. The mode stays
// empty when the current mode number is not in the table, and then the other display gets no
// matching mode.
Recorded record(const Display& d) {
  Recorded r;
  r.origin = platform::displayBounds(d.identifier).origin;
  r.rotation = static_cast<int>(platform::displayRotation(d.identifier));
  r.portrait = isPortrait(r.rotation);
  r.hdr = hdrState(d);
  if (auto it = d.resolutions.find(d.resolutionModeNumber); it != d.resolutions.end()) r.mode = it->second;
  return r;
}

// The mode of `target` that matches `mode` of the other display (its size
// exchanged when exactly one of the two was portrait).
std::optional<std::int64_t> counterpart(const Display& target, const DisplayResolution& mode, bool exchange) {
  // With exchange, a 2560x1440 mode asks the target for 1440x2560; step 0 asks for that size
  // itself (or the nearest narrower one) at the same density, refresh text and depth.
  const std::uint32_t width = exchange ? mode.height : mode.width;
  const std::uint32_t height = exchange ? mode.width : mode.height;
  return target.steppedResolutionModeNumber(width, height, mode.hiDPI, mode.refreshString, mode.bitsPerSample, 0);
}

}  // namespace

const std::vector<DisplayGroup>& identicalDisplays() { return identicalGroups(); }

void regroupIdenticalDisplays() {
  auto& groups = identicalGroups();
  groups.clear();
  log("Looking for displays with identical identifiers");
  // Each online display joins the first group whose first member has an equal serial, vendor and
  // model, else it starts a group of its own; vendor or model numbers absent on both sides count
  // as equal.
  for (const auto& display : allDisplays()) {
    if (!display->isOnline) continue;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const DisplayGroup& g) {
      const Display& first = *g.front();
      return first.serial == display->serial && first.vendorNumber == display->vendorNumber &&
             first.modelNumber == display->modelNumber;
    });
    if (group != groups.end()) {
      log("Found an identical displays with serial", display->serial, "model", display->modelNumber, "vendor",
          display->vendorNumber);
      group->push_back(display);
    } else {
      groups.push_back({display});
    }
  }
}

void resetIdenticalDisplays() { identicalGroups().clear(); }

void setMainDisplay(std::uint32_t displayID) {
  // The origin is read once, before the transaction, so every display shifts by the same amount.
  // Example: the chosen display at (1920, 0) and another at (0, 0) move to (0, 0) and (-1920, 0).
  const platform::Point o = platform::displayBounds(displayID).origin;
  Transaction t;
  for (std::uint32_t id : onlineDisplayIDs()) {
    if (id == 0) continue;
    const platform::Point p = platform::displayBounds(id).origin;
    t.origin(id, p.x - o.x, p.y - o.y);
  }
}

void configureMirror(std::uint32_t master, std::uint32_t mirror) {
  if (mirror == 0) {
    Transaction t;
    t.mirror(master, platform::kNoDisplay);
    return;
  }
  // A `mirror` already in a mirror set shows the display it mirrors; when that is `master`, no
  // transaction is opened.
  std::uint32_t shown = mirror;
  if ((platform::displayIsInHardwareMirrorSet(mirror) || platform::displayIsInMirrorSet(mirror)) &&
      platform::displayMirrorsDisplay(mirror) != 0)
    shown = platform::displayMirrorsDisplay(mirror);
  if (shown == master) {
    log("Mirror is already set up.");
    return;
  }
  {
    Transaction t;
    t.mirror(mirror, master);
  }
  log("Configured mirror, primary Display is " + describe(platform::displayPrimaryDisplay(master)));
}

bool swapMainDisplayOrigin(std::uint32_t mainDisplayID, std::uint32_t otherDisplayID) {
  // A display the window server does not have reports empty bounds at (0, 0):
  // it is not the main display, and moving the other display to (0, 0) for it
  // would lay that one over the real main display.
  if (!platform::displayIsOnline(mainDisplayID)) return false;
  const platform::Point first = platform::displayBounds(mainDisplayID).origin;
  if (first.x != 0 || first.y != 0) return false;
  const platform::Point second = platform::displayBounds(otherDisplayID).origin;
  Transaction t;
  t.origin(mainDisplayID, second.x, second.y);
  t.origin(otherDisplayID, 0, 0);
  return true;
}

std::vector<DisplayGroup> identicalDisplayGroups() {
  std::vector<DisplayGroup> groups;
  for (auto& group : identicalDisplays())
    if (group.size() == 2) groups.push_back(group);
  return groups;
}

void swapIdenticalDisplays(const DisplayGroup& group) {
  if (group.size() != 2 || !group[0] || !group[1]) return;
  Display& a = *group[0];
  Display& b = *group[1];
  const Recorded ra = record(a), rb = record(b);
  // Rotations go first and outside the transaction, each display taking the other's recorded
  // rotation, and only where it differs.
  if (static_cast<int>(platform::displayRotation(a.identifier)) != rb.rotation)
    a.setRotation(static_cast<std::uint32_t>(rb.rotation));
  if (static_cast<int>(platform::displayRotation(b.identifier)) != ra.rotation)
    b.setRotation(static_cast<std::uint32_t>(ra.rotation));
  // True when exactly one display was portrait, so that a mode from a landscape display is looked
  // up turned for a portrait one.
  const bool exchange = ra.portrait != rb.portrait;
  {
    // Modes and origins commit together when this block ends, before the HDR checks below read the
    // new state; a mode with no counterpart on the target is left unchanged.
    Transaction t;
    if (ra.mode)
      if (auto number = counterpart(b, *ra.mode, exchange))
        t.mode(b.identifier, static_cast<std::uint32_t>(*number));
    if (rb.mode)
      if (auto number = counterpart(a, *rb.mode, exchange))
        t.mode(a.identifier, static_cast<std::uint32_t>(*number));
    t.origin(a.identifier, rb.origin.x, rb.origin.y);
    t.origin(b.identifier, ra.origin.x, ra.origin.y);
  }
  // A stored HDR protection follows the new state.
  if (a.hasHDR && hdrState(a) != rb.hdr) a.setHDR(rb.hdr, KeepProtections::no);
  if (b.hasHDR && hdrState(b) != ra.hdr) b.setHDR(ra.hdr, KeepProtections::no);
}

// Example: reference at (0, 0) sized 1920x1080, and a 1280x800 display placed at the bottom,
// centred: y = 0 + 1080 + 1 = 1081, x = 960 - 640 = 320. The one-point gap appears only below or
// right of the reference.
void moveDisplay(std::uint32_t displayID, std::uint32_t referenceID, Direction side, Direction alignment) {
  const platform::Rect a = platform::displayBounds(displayID);
  const platform::Rect b = platform::displayBounds(referenceID);
  const double aw = a.size.width, ah = a.size.height;
  const double bx = b.origin.x, by = b.origin.y, bw = b.size.width, bh = b.size.height;
  double x = 0, y = 0;
  switch (side) {
    case Direction::bottom:
    case Direction::top:
      y = side == Direction::bottom ? by + bh + 1 : by - ah;
      // For top or bottom, an alignment other than left, right or center leaves x at 0.
      if (alignment == Direction::left)
        x = bx;
      else if (alignment == Direction::right)
        x = bx + bw - aw;
      else if (alignment == Direction::center)
        x = bx + bw * 0.5 - aw * 0.5;
      break;
    case Direction::left:
    case Direction::right:
      x = side == Direction::left ? bx - aw : bx + bw + 1;
      switch (alignment) {
        case Direction::bottom: y = by + bh - ah; break;
        case Direction::top: y = by; break;
        case Direction::topLeft:
        case Direction::topRight: y = by - ah; break;
        case Direction::bottomLeft:
        case Direction::bottomRight: y = by + bh + 1; break;
        case Direction::center: y = by + bh * 0.5 - ah * 0.5; break;
        default: y = 0; break;
      }
      break;
    default:
      break;
  }
  double shiftX = 0, shiftY = 0;
  switch (side) {
    case Direction::bottom: shiftY = kObstructionShift; break;
    case Direction::top: shiftY = -kObstructionShift; break;
    case Direction::left: shiftX = -kObstructionShift; break;
    case Direction::right: shiftX = kObstructionShift; break;
    default: break;
  }
  Transaction t;
  for (auto& display : allDisplays()) {
    if (display->identifier == displayID || display->identifier == referenceID) continue;
    const platform::Rect d = platform::displayBounds(display->identifier);
    const double dx = d.origin.x, dy = d.origin.y, dw = d.size.width, dh = d.size.height;
    // The overlap test is inclusive, so a display whose edge only touches the new rectangle counts
    // as in the way. Each such display moves kObstructionShift points toward the chosen side, and
    // moved displays are not tested again.
    if (x + aw >= dx && dx + dw >= x && y + ah >= dy && dy + dh >= y) {
      log("Obstruction detected with the new display location, clearing space.");
      t.origin(display->identifier, dx + shiftX, dy + shiftY);
    }
  }
  t.origin(displayID, x, y);
}

Direction placementDirection(int code) {
  switch (code) {
    case 1: return Direction::bottom;
    case 2: return Direction::top;
    case 3: return Direction::left;
    case 4: return Direction::right;
    case 5: return Direction::topLeft;
    case 6: return Direction::topRight;
    case 7: return Direction::bottomLeft;
    case 8: return Direction::bottomRight;
    case 9: return Direction::center;
    default: return Direction::unknown;
  }
}

}  // namespace orvane
