/*
 * Rearranges displays through the platform's configuration transactions. It can make one display
 * the main one by shifting every origin, set up or end mirroring, and swap two displays' origins.
 * It can also exchange the settings of a pair of identical displays, and place one display beside
 * another while pushing aside any display in the way. Each change is gathered in a Transaction,
 * which commits all of its steps permanently when it is destroyed, so a caller's scope decides
 * when the change lands. Mode lookups decode the window server's raw mode records directly.
 */
#include "app/display_arrangement.h"

#include <cstring>
#include <optional>

#include "app/log.h"
#include "display/display.h"
#include "platform/graphics/display_configuration.h"
#include "platform/graphics/display_modes.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/displays.h"

namespace orvane {
namespace {

// One configuration transaction, completed permanently when it goes out of use.
class Transaction {
 public:
  // A transaction begins on construction; every call to origin, mirror or mode only adds a step to
  // it.
  Transaction() { platform::beginConfiguration(config_); }
  // All gathered steps take effect here at once, so code that must see the new arrangement has to
  // run after the Transaction leaves scope.
  ~Transaction() { platform::completeConfiguration(config_, platform::ConfigureOption::permanently); }
  // Copying is refused because two copies would each complete the same configuration in their
  // destructors.
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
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

// A display's mode as the window server describes it, unturned.
struct ModeFacts {
  // The window server's own number for the mode, which Transaction::mode passes back to select it.
  std::uint32_t number = 0;
  std::uint32_t width = 0, height = 0;
  bool hiDPI = false;
  std::uint32_t fixedPointRefresh = 0;
  std::uint32_t bitsPerSample = 0;
};

// Only quarter turns of 90 or 270 degrees swap a display's width and height; 0 and 180 do not.
bool isPortrait(int rotation) { return rotation == 90 || rotation == 270; }

// Decodes four bytes as a little-endian unsigned integer: the bytes 01 02 00 00 give 513.
std::uint32_t read32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The window server's mode list of the display (read directly until the
// display keeps its own), with the index of the current mode.
std::vector<ModeFacts> windowServerModes(std::uint32_t display, std::optional<std::size_t>& current) {
  namespace L = platform::ModeDescriptionLayout;
  // An empty list is returned when the mode count cannot be read; `current` stays empty when the
  // current index cannot be read.
  std::vector<ModeFacts> modes;
  std::int32_t count = 0, index = -1;
  if (platform::displayModeCount(display, count) != platform::GraphicsStatus::success) return modes;
  if (platform::currentDisplayModeIndex(display, index) != platform::GraphicsStatus::success) index = -1;
  const bool turned = isPortrait(static_cast<int>(platform::displayRotation(display)));
  std::uint8_t record[L::length];
  for (std::int32_t i = 0; i < count; ++i) {
    if (platform::displayModeDescription(display, i, record) != platform::GraphicsStatus::success) continue;
    ModeFacts m;
    m.number = read32(record + L::modeNumber);
    m.width = read32(record + L::width);
    m.height = read32(record + L::height);
    // Sizes are turned to match the display's present rotation, so a 1920x1080 mode on a display
    // rotated 90 degrees reads as 1080x1920.
    if (turned) std::swap(m.width, m.height);
    float scale = 1;
    const std::uint32_t bits = read32(record + L::scale);
    // The scale field holds a float's bit pattern, copied bit for bit rather than converted as an
    // integer.
    std::memcpy(&scale, &bits, sizeof scale);
    m.hiDPI = scale >= 2.0f;
    m.fixedPointRefresh = read32(record + L::fixedPointRefresh);
    m.bitsPerSample = read32(record + L::bitsPerSample);
    // `current` indexes the returned vector, not the window server's list: a skipped record
    // earlier in the list shifts every later position down by one.
    if (i == index) current = modes.size();
    modes.push_back(m);
  }
  return modes;
}

// Empty when the window server does not report which mode is current, even if it lists modes.
std::optional<ModeFacts> currentMode(std::uint32_t display) {
  std::optional<std::size_t> index;
  auto modes = windowServerModes(display, index);
  if (!index) return std::nullopt;
  return modes[*index];
}

// The mode of `display` with the size, HiDPI state, rate and depth of `wanted`.
std::optional<std::uint32_t> matchingMode(std::uint32_t display, const ModeFacts& wanted) {
  // Only the first mode equal in all five facts is chosen; when no mode matches, the caller leaves
  // that display's mode alone.
  std::optional<std::size_t> ignored;
  for (auto& m : windowServerModes(display, ignored))
    if (m.width == wanted.width && m.height == wanted.height && m.hiDPI == wanted.hiDPI &&
        m.fixedPointRefresh == wanted.fixedPointRefresh && m.bitsPerSample == wanted.bitsPerSample)
      return m.number;
  return std::nullopt;
}

// Apple-capable, Apple-made, dummy and non-HDR displays read as HDR off without the platform being
// asked.
bool hdrState(const Display& d) {
  if (d.isAppleCapable || d.isAppleMade || d.isDummy || !d.hasHDR) return false;
  return platform::displayIsHDREnabled(d.identifier);
}

// What swapIdenticalDisplays records of each display before changing anything.
struct Recorded {
  platform::Point origin;
  int rotation = 0;
  bool hdr = false;
  std::optional<ModeFacts> mode;
};

// Reads the display's state as it stands, before any swap step changes it.
Recorded record(const Display& d) {
  Recorded r;
  r.origin = platform::displayBounds(d.identifier).origin;
  r.rotation = static_cast<int>(platform::displayRotation(d.identifier));
  r.hdr = hdrState(d);
  r.mode = currentMode(d.identifier);
  return r;
}

}  // namespace

// Every online display's origin is shifted by minus the chosen display's origin, so the chosen one
// lands at (0,0): chosen at (1920,0) and another at (0,0) become (0,0) and (-1920,0). The ID 0 is
// skipped.
void setMainDisplay(std::uint32_t displayID) {
  const platform::Point o = platform::displayBounds(displayID).origin;
  Transaction t;
  for (std::uint32_t id : onlineDisplayIDs()) {
    if (id == 0) continue;
    const platform::Point p = platform::displayBounds(id).origin;
    t.origin(id, p.x - o.x, p.y - o.y);
  }
}

// A mirror ID of 0 ends mirroring for the master instead of setting it up.
void configureMirror(std::uint32_t master, std::uint32_t mirror) {
  if (mirror == 0) {
    Transaction t;
    t.mirror(master, platform::kNoDisplay);
    return;
  }
  // When the would-be mirror already mirrors some display, that source is compared with the
  // master, so an existing mirror of the master is left untouched.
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

// Swaps only when the main display sits at (0,0); otherwise nothing changes and false is returned.
// The other display takes position (0,0).
bool swapMainDisplayOrigin(std::uint32_t mainDisplayID, std::uint32_t otherDisplayID) {
  const platform::Point first = platform::displayBounds(mainDisplayID).origin;
  if (first.x != 0 || first.y != 0) return false;
  const platform::Point second = platform::displayBounds(otherDisplayID).origin;
  Transaction t;
  t.origin(mainDisplayID, second.x, second.y);
  t.origin(otherDisplayID, 0, 0);
  return true;
}

// Only groups of exactly two displays are kept, the only size swapIdenticalDisplays accepts.
std::vector<DisplayGroup> identicalDisplayGroups() {
  std::vector<DisplayGroup> groups;
  for (auto& group : identicalDisplays())
    if (group.size() == 2) groups.push_back(group);
  return groups;
}

// Exchanges rotation, mode, position and HDR state between the two displays of a pair, each taking
// what the other had.
void swapIdenticalDisplays(const DisplayGroup& group) {
  if (group.size() != 2 || !group[0] || !group[1]) return;
  Display& a = *group[0];
  Display& b = *group[1];
  // Both displays are recorded before any change, since each later step would alter what record
  // reads.
  const Recorded ra = record(a), rb = record(b);
  // Rotations change first and outside the transaction, so matchingMode below reads each display's
  // modes already turned the way its new mode was recorded.
  if (static_cast<int>(platform::displayRotation(a.identifier)) != rb.rotation)
    platform::setDisplayRotation(a.identifier, static_cast<std::uint32_t>(rb.rotation));
  if (static_cast<int>(platform::displayRotation(b.identifier)) != ra.rotation)
    platform::setDisplayRotation(b.identifier, static_cast<std::uint32_t>(ra.rotation));
  {
    Transaction t;
    // A recorded mode with no matching mode on the other display leaves that display's mode
    // unchanged.
    if (ra.mode)
      if (auto number = matchingMode(b.identifier, *ra.mode)) t.mode(b.identifier, *number);
    if (rb.mode)
      if (auto number = matchingMode(a.identifier, *rb.mode)) t.mode(a.identifier, *number);
    t.origin(a.identifier, rb.origin.x, rb.origin.y);
    t.origin(b.identifier, ra.origin.x, ra.origin.y);
  }
  // HDR is set after the transaction has committed, only on HDR displays, and only when the state
  // read now differs from the recorded one.
  if (a.hasHDR && hdrState(a) != rb.hdr) platform::setDisplayHDREnabled(a.identifier, rb.hdr);
  if (b.hasHDR && hdrState(b) != ra.hdr) platform::setDisplayHDREnabled(b.identifier, ra.hdr);
}

// Places the display on `side` of the reference display with the given alignment. For a reference
// at (0,0), 1920x1080, and a 1280x800 display placed right and centred: x = 1920+1 = 1921, y =
// 540-400 = 140.
void moveDisplay(std::uint32_t displayID, std::uint32_t referenceID, Direction side, Direction alignment) {
  const platform::Rect a = platform::displayBounds(displayID);
  const platform::Rect b = platform::displayBounds(referenceID);
  const double aw = a.size.width, ah = a.size.height;
  const double bx = b.origin.x, by = b.origin.y, bw = b.size.width, bh = b.size.height;
  double x = 0, y = 0;
  switch (side) {
    case Direction::bottom:
    case Direction::top:
      // Bottom puts the display one point past the reference's lower edge; top puts its lower edge
      // on the reference's upper edge.
      y = side == Direction::bottom ? by + bh + 1 : by - ah;
      // Any other alignment for a top or bottom side leaves x at 0.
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
        // The corner alignments place the display diagonally, fully above or one point below the
        // reference; an unlisted alignment gives y = 0.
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
    // Any side that is not one of the four leaves the target at (0,0).
    default:
      break;
  }
  // Only the four plain sides move obstructing displays, by kObstructionShift away from the
  // reference in that direction; for other sides the shift stays zero.
  double shiftX = 0, shiftY = 0;
  switch (side) {
    case Direction::bottom: shiftY = kObstructionShift; break;
    case Direction::top: shiftY = -kObstructionShift; break;
    case Direction::left: shiftX = -kObstructionShift; break;
    case Direction::right: shiftX = kObstructionShift; break;
    default: break;
  }
  Transaction t;
  // The moved and the reference displays are excluded from the obstruction check.
  for (auto& display : allDisplays(false)) {
    if (display->identifier == displayID || display->identifier == referenceID) continue;
    const platform::Rect d = platform::displayBounds(display->identifier);
    const double dx = d.origin.x, dy = d.origin.y, dw = d.size.width, dh = d.size.height;
    // The overlap test is inclusive, so a display whose edge merely touches the target rectangle
    // also counts as an obstruction and is shifted.
    if (x + aw >= dx && dx + dw >= x && y + ah >= dy && dy + dh >= y) {
      log("Obstruction detected with the new display location, clearing space.");
      t.origin(display->identifier, dx + shiftX, dy + shiftY);
    }
  }
  // The moved display's origin joins the same transaction as the shifts, so all of them land
  // together.
  t.origin(displayID, x, y);
}

// Maps a placement code to a direction: 4 gives right, 9 centre, and any code outside 1 to 9 gives
// unknown.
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
