// Operations that change the desktop arrangement: the main display, mirroring,
// two identical displays exchanging their configuration, and one display
// placed beside another. Each is one configuration transaction completed
// permanently; the reconfiguration pass that follows brings the registry up
// to date. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "base/direction.h"
#include "display/display_lookup.h"

namespace orvane {

// The online displays grouped by equal serial, vendor and model numbers, in
// list order (groups of one are kept), as the reconciliation last found them:
// it regroups them once the device list is in step.
const std::vector<DisplayGroup>& identicalDisplays();
void regroupIdenticalDisplays();
// Forgets the groups (a fresh start).
void resetIdenticalDisplays();

// Moves every online display by the chosen display's origin, so that it lands
// at (0, 0) and the arrangement keeps its shape.
void setMainDisplay(std::uint32_t displayID);
// Makes `mirror` show `master`; with `mirror` 0, `master` mirrors nothing.
void configureMirror(std::uint32_t master, std::uint32_t mirror);
// When `mainDisplayID` is online at (0, 0): it takes `otherDisplayID`'s place
// and the other goes to (0, 0); false, changing nothing, otherwise.
bool swapMainDisplayOrigin(std::uint32_t mainDisplayID, std::uint32_t otherDisplayID);
// The groups of identicalDisplays that hold exactly two displays.
std::vector<DisplayGroup> identicalDisplayGroups();
// Exchanges rotation, mode, place and HDR state of the two displays of `group`
// (any other size: nothing).
void swapIdenticalDisplays(const DisplayGroup& group);
// Places `displayID` on `side` (bottom, top, left or right) of `referenceID`,
// aligned by `alignment`, and moves displays in the way 20000 points further
// out on that side.
void moveDisplay(std::uint32_t displayID, std::uint32_t referenceID, Direction side, Direction alignment);

// The menu's placement codes 0 to 9 as directions: 1 bottom, 2 top, 3 left,
// 4 right, 5 topLeft, 6 topRight, 7 bottomLeft, 8 bottomRight, 9 center; any
// other code is unknown.
Direction placementDirection(int code);

// How far a display in the way is moved.
inline constexpr double kObstructionShift = 20000;

}  // namespace orvane
