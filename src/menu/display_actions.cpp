/*
 * The delegate's display actions each read the sending item's tag and look up the display or
 * displays it names, skipping remembered displays. They then call into the display, arrangement or
 * platform layer, and most rebuild the menu afterwards. Field actions split the tag with tagDevice
 * and tagValue, while the protection and high-resolution actions use a menu item's whole tag as a
 * tag number. arrangementTag packs side and alignment codes above the value field, and moveDisplay
 * unpacks them with the same shifts and widths. addDisplayActions binds each selector to its
 * function.
 */
#include "menu/display_actions.h"

#include "base/app_state.h"
#include "base/log.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_arrangement.h"
#include "display/display_lookup.h"
#include "display/mode_switch_aftermath.h"
#include "menu/status_menu.h"
#include "platform/graphics/display_settings.h"
#include "platform/graphics/native_brightness.h"
#include "platform/widgets/menu_item.h"

namespace orvane {
namespace {

std::shared_ptr<Display> displayOfField(std::int64_t tagNumber) {
  return displayWithTag(tagNumber, IncludeMementos::no);
}

// Yields 0 when no display has the tag, and mirrorDisplay reads that 0 as "no display".
std::uint32_t idOfField(std::int64_t tagNumber) {
  auto display = displayOfField(tagNumber);
  return display ? display->identifier : 0;
}

// The display a menu item's whole tag names; none for any other sender.
std::shared_ptr<Display> displayOfMenuItem(platform::Object* sender) {
  // The whole tag is the display's tag number here and is not split into fields.
  return displayOfField(senderTag(sender, TaggedSender::menuItem));
}

// Records the protection when the display has none, else removes it.
void toggleProtection(platform::Object* sender, PrefKey key) {
  auto display = displayOfMenuItem(sender);
  if (!display) return;
  // Only the key's presence counts, so any stored value reads as protected and the item removes
  // it.
  const bool on = !display->prefsExists(key);
  display->saveProtections(key, on ? ProtectionState::record : ProtectionState::remove);
  updateMenu();
}

void setAllProtections(platform::Object* sender, ProtectionState state) {
  auto display = displayOfMenuItem(sender);
  if (!display) return;
  // With no key, the state is applied to every protection of the display at once.
  display->saveProtections(std::nullopt, state);
  updateMenu();
}

// protectAsMain compares each display's stored main-display value against this newest token.
std::int64_t mainToken() { return prefs().integerForKey(prefsKey(PrefKey::protectAsMainToken)); }

}  // namespace

// The moved display goes in the device field, the reference in the value field, alignment in bits
// 48-51 and side from bit 52. For example, moved 3, reference 5, side 2 (right) and alignment 2
// (centred) gives 3 | 5 << 24 | 2 << 48 | 2 << 52.
std::optional<std::int64_t> arrangementTag(std::int64_t movedTag, std::int64_t referenceTag, int side, int alignment) {
  return packTag({{movedTag, kTagDeviceShift, kTagDeviceWidth},
                  {referenceTag, kTagValueShift, kTagValueWidth},
                  {alignment, kArrangementAlignmentShift, kArrangementAlignmentWidth},
                  {side, kArrangementSideShift, kArrangementSideWidth}});
}

Direction arrangementSide(std::int64_t sideCode) {
  switch (sideCode) {
    case 1: return Direction::left;
    case 2: return Direction::right;
    case 3: return Direction::top;
    case 4: return Direction::bottom;
    default: return Direction::unknown;
  }
}

Direction arrangementAlignment(std::int64_t alignmentCode, Direction side) {
  // For a display placed left or right, codes 1 and 3 level the top or bottom edges; above or
  // below, they level the left or right edges. For example, side 3 with code 1 gives left. Codes 2
  // and 4 to 7 do not depend on the side.
  const bool beside = side == Direction::left || side == Direction::right;
  switch (alignmentCode) {
    case 1: return beside ? Direction::top : Direction::left;
    case 2: return Direction::center;
    case 3: return beside ? Direction::bottom : Direction::right;
    case 4: return Direction::topLeft;
    case 5: return Direction::topRight;
    case 6: return Direction::bottomLeft;
    case 7: return Direction::bottomRight;
    default: return Direction::unknown;
  }
}

void mirrorDisplay(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  // Both ids come back as 0 when their field names no display, including a field of 0.
  const std::uint32_t mirror = idOfField(tagDevice(tag));
  const std::uint32_t source = idOfField(tagValue(tag));
  if (source == 0) {
    // No display to show: the mirroring display stops mirroring (the item of
    // a display that mirrors the submenu's display carries it alone).
    if (mirror != 0) configureMirror(mirror, 0);
    return;
  }
  // The display to show goes first and the mirroring display second; a mirror of 0 reaches
  // configureMirror unchanged.
  configureMirror(source, mirror);
}

void moveDisplay(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  auto moved = displayOfField(tagDevice(tag));
  auto reference = displayOfField(tagValue(tag));
  // Both lookups must succeed, so a remembered display on either side cancels the move.
  if (!moved || !reference) return;
  // The side is decoded first because the meaning of alignment codes 1 and 3 depends on it.
  const Direction side = arrangementSide(tagField(tag, kArrangementSideShift, kArrangementSideWidth));
  const Direction alignment =
      arrangementAlignment(tagField(tag, kArrangementAlignmentShift, kArrangementAlignmentWidth), side);
  // This calls the overload taking identifiers, not this sender action.
  moveDisplay(moved->identifier, reference->identifier, side, alignment);
}

void displayOrientation(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  // The value field is passed on as the rotation in degrees.
  if (auto display = displayOfField(tagDevice(tag))) display->setRotation(static_cast<std::uint32_t>(tagValue(tag)));
}

void displayResolution(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Received resolution change from tag " + describe(tag));
  // A tag of 0 is still logged before the action gives up.
  if (tag == 0) return;
  log("Resolution change display " + describe(tagDevice(tag)));
  log("Resolution change item " + describe(tagValue(tag)));
  auto display = displayOfField(tagDevice(tag));
  if (!display) return;
  display->setResolution(tagValue(tag), KeepProtections::no);
  // This runs after setResolution, so the follow-up work sees the new mode.
  afterModeSwitch(*display);
  updateMenu();
}

void saveFavorite(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Received favorite save from tag " + describe(tag));
  if (tag == 0) return;
  auto display = displayOfField(tagDevice(tag));
  if (!display) return;
  // The current mode is looked up by resolutionModeNumber; a number missing from the table saves
  // nothing.
  auto current = display->resolutions.find(display->resolutionModeNumber);
  if (current == display->resolutions.end()) return;
  DisplayResolutionFavorite favorite;
  favorite.resolution = current->second;
  // The favourite copies the current mode, is marked a perfect match and keeps that mode's
  // displayModeNumber as the number to act on.
  favorite.perfectMatch = true;
  favorite.actionableDisplayNumber = current->second.displayModeNumber;
  // Keyed by the value field, so an existing favourite with that number is overwritten.
  display->resolutionFavorites[tagValue(tag)] = favorite;
  display->saveResolutionFavorites();
  updateMenu();
}

void removeFavorite(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Received favorite remove from tag " + describe(tag));
  if (tag == 0) return;
  auto display = displayOfField(tagDevice(tag));
  if (!display) return;
  // A value of 0 clears all favourites and deletes the setting instead of saving an empty table.
  if (const std::int64_t number = tagValue(tag); number != 0) {
    display->resolutionFavorites.erase(number);
    display->saveResolutionFavorites();
  } else {
    display->resolutionFavorites.clear();
    prefs().remove(display->prefsKey(PrefKey::resolutionFavorites));
  }
  updateMenu();
}

void setAsMainDisplay(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Received display main change tag " + describe(tag));
  if (tag == 0) return;
  // The whole tag is read as the display's tag number.
  auto display = displayOfField(tag);
  if (!display) return;
  setMainDisplay(display->identifier);
  display->saveProtections(PrefKey::protectAsMain, std::nullopt);
}

void toggleHDR(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Toggling HDR for " + describe(tag));
  if (tag == 0) return;
  auto display = displayOfField(tag);
  if (!display) return;
  // The app tracks the HDR state only of other makers' real displays that can
  // switch it; the others are always asked to turn it on.
  const bool tracked = !display->isAppleCapable && !display->isAppleMade && !display->isDummy && display->hasHDR;
  display->setHDR(tracked ? !platform::displayIsHDREnabled(display->identifier) : true, KeepProtections::no);
  // Token 0 without force or a full pass; when there is no app, no pass runs and nothing rebuilds
  // the menu.
  if (app) app->configureWithToken(0, AppState::ForcePass::no, AppState::FullPass::no);
}

void toggleAutoBrightness(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  log("Toggling Auto Brightness for " + describe(tag));
  if (tag == 0) return;
  // A display without hasAutoBrightness is left alone, but the menu is still rebuilt.
  if (auto display = displayOfField(tag); display && display->hasAutoBrightness)
    platform::enableAmbientLightCompensation(display->identifier,
                                             !platform::displayAmbientLightCompensationEnabled(display->identifier));
  updateMenu();
}

void highResolution(platform::Object* sender) {
  // Nothing here rebuilds the menu.
  if (auto display = displayOfMenuItem(sender)) display->toggleHighResolution();
}

void protectResolution(platform::Object* sender) { toggleProtection(sender, PrefKey::protectResolution); }
void protectRefreshRate(platform::Object* sender) { toggleProtection(sender, PrefKey::protectRefreshRate); }
void protectHDR(platform::Object* sender) { toggleProtection(sender, PrefKey::protectHDR); }
void protectRotation(platform::Object* sender) { toggleProtection(sender, PrefKey::protectRotation); }

void protectAsMain(platform::Object* sender) {
  auto display = displayOfMenuItem(sender);
  if (!display) return;
  // Holding the newest token means protected: the switch releases it.
  const bool on = !display->prefsExists(PrefKey::protectAsMain) ||
                  display->prefsInteger(PrefKey::protectAsMain) != mainToken();
  log("protectAsMain", on);
  display->saveProtections(PrefKey::protectAsMain, on ? ProtectionState::record : ProtectionState::remove);
  updateMenu();
}

void protectAll(platform::Object* sender) { setAllProtections(sender, ProtectionState::record); }
void protectRemoveAll(platform::Object* sender) { setAllProtections(sender, ProtectionState::remove); }

void swapIdenticalDisplays(platform::Object* sender) {
  const std::int64_t tag = senderTag(sender);
  // Each group whose first display has the sender's tag is swapped; empty groups and null first
  // entries are skipped.
  for (const auto& group : identicalDisplayGroups())
    if (!group.empty() && group.front() && group.front()->tagNumber == tag) swapIdenticalDisplays(group);
}

// Keys are the selector strings with their colon; assigning a key again replaces the earlier
// action.
void addDisplayActions(DelegateActionTable& table) {
  table["mirrorDisplay:"] = delegateAction(mirrorDisplay);
  table["moveDisplay:"] = delegateAction(moveDisplay);
  table["displayOrientation:"] = delegateAction(displayOrientation);
  table["displayResolution:"] = delegateAction(displayResolution);
  table["saveFavorite:"] = delegateAction(saveFavorite);
  table["removeFavorite:"] = delegateAction(removeFavorite);
  table["setAsMainDisplay:"] = delegateAction(setAsMainDisplay);
  table["toggleHDR:"] = delegateAction(toggleHDR);
  table["toggleAutoBrightness:"] = delegateAction(toggleAutoBrightness);
  table["highResolution:"] = delegateAction(highResolution);
  table["protectResolution:"] = delegateAction(protectResolution);
  table["protectRefreshRate:"] = delegateAction(protectRefreshRate);
  table["protectHDR:"] = delegateAction(protectHDR);
  table["protectRotation:"] = delegateAction(protectRotation);
  table["protectAsMain:"] = delegateAction(protectAsMain);
  table["protectAll:"] = delegateAction(protectAll);
  table["protectRemoveAll:"] = delegateAction(protectRemoveAll);
  table["swapIdenticalDisplays:"] = delegateAction(swapIdenticalDisplays);
}

}  // namespace orvane
