// The application delegate's actions that arrange displays and change their
// mode, mirroring, main status, HDR, ambient-light brightness and
// protections, sent by the items of a display's submenus. Each takes the
// sending item; its tag names the display in bits 0-23 (the display field)
// and, for the actions that need one, a value or a second display in bits
// 24-47 (the value field); the other actions read the whole tag as the
// display's tag number. A tag no display has, a remembered display and a tag
// of 0 change nothing. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "base/delegate_action.h"
#include "base/direction.h"

namespace orvane {

// Adds the eighteen selectors below to the delegate's table.
void addDisplayActions(DelegateActionTable& table);

// "mirrorDisplay:": the display field names the display that is to mirror
// (0: none), the value field the display it is to show. With both, the one
// shows the other's picture; without a mirroring display, the value-field
// display leaves mirroring; without a display to show (0, or a tag no
// display has), the display-field display leaves mirroring. The
// reconfiguration pass updates the menu.
void mirrorDisplay(platform::Object* sender);
// "moveDisplay:": places the display-field display against the value-field
// display, on the side and with the alignment of the tag's further fields
// (arrangementTag). Nothing when either display is missing.
void moveDisplay(platform::Object* sender);
// "displayOrientation:": rotates the display-field display by the value
// field's degrees (0, 90, 180 or 270).
void displayOrientation(platform::Object* sender);
// "displayResolution:": switches the display-field display to the value
// field's mode, then restarts its picture-in-picture stream, recomputes the
// desktop's bounds, moves the full-screen streams along and rebuilds the menu.
void displayResolution(platform::Object* sender);
// "saveFavorite:": stores the current mode as favourite number value field
// and rebuilds the menu; nothing while the current mode is not in the table.
void saveFavorite(platform::Object* sender);
// "removeFavorite:": removes favourite number value field (0: all of them
// and their setting) and rebuilds the menu.
void removeFavorite(platform::Object* sender);
// "setAsMainDisplay:": makes the display the main display and brings its
// main-display protection up to date.
void setAsMainDisplay(platform::Object* sender);
// "toggleHDR:": switches HDR over (on for displays whose state the app does
// not track) and asks for a reconfiguration pass, which rebuilds the menu.
void toggleHDR(platform::Object* sender);
// "toggleAutoBrightness:": switches the system's ambient-light compensation
// of a display that has it, and rebuilds the menu.
void toggleAutoBrightness(platform::Object* sender);
// "highResolution:" (menu items only): switches between HiDPI and low
// resolution at the nearest size.
void highResolution(platform::Object* sender);
// "protectResolution:", "protectRefreshRate:", "protectHDR:",
// "protectRotation:" (menu items only): records the setting's protection when
// there is none, else removes it; then rebuilds the menu.
void protectResolution(platform::Object* sender);
void protectRefreshRate(platform::Object* sender);
void protectHDR(platform::Object* sender);
void protectRotation(platform::Object* sender);
// "protectAsMain:" (menu items only): protects the display's main status
// unless its protection holds the newest token, in which case it is released.
void protectAsMain(platform::Object* sender);
// "protectAll:", "protectRemoveAll:" (menu items only): records or removes
// all five protections of the display.
void protectAll(platform::Object* sender);
void protectRemoveAll(platform::Object* sender);
// "swapIdenticalDisplays:": exchanges the configuration of the two identical
// displays of the group the display heads.
void swapIdenticalDisplays(platform::Object* sender);

// The side and alignment fields of a "moveDisplay:" tag. Sides: 1 left of the
// other display, 2 right, 3 above, 4 below. Alignments: 1 top or left edges
// level, 2 centred, 3 bottom or right edges level, 4 to 7 the corners above
// left, above right, below left and below right.
inline constexpr int kArrangementAlignmentShift = 48;
inline constexpr int kArrangementAlignmentWidth = 4;
inline constexpr int kArrangementSideShift = 52;
inline constexpr int kArrangementSideWidth = 11;  // up to bit 62

// The tag of the item that moves display `movedTag` next to display
// `referenceTag`; none when a number does not fit its field.
std::optional<std::int64_t> arrangementTag(std::int64_t movedTag, std::int64_t referenceTag, int side, int alignment);
// The codes as placement directions; any other code is unknown.
Direction arrangementSide(std::int64_t sideCode);
Direction arrangementAlignment(std::int64_t alignmentCode, Direction side);

}  // namespace orvane
