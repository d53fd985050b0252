/*
 * Builds three submenus for one display's entry in the status menu: mirroring onto another
 * display, streaming its picture full screen onto another display, and a picture-in-picture
 * window. The mirror and stream submenus list every other present display, taken from the rebuild
 * cache, as candidates, and end with a "Stop" item whose display field is 0. The stream and
 * picture-in-picture submenus then add commands for a running window and option items read from
 * the display's settings. Each item only carries an action name and a tag; the action itself runs
 * elsewhere. Each maker answers null when its submenu would have nothing to offer.
 */
#include "menu/stream_submenus.h"

#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/rebuild_cache.h"
#include "menu/submenu_items.h"
#include "menu/submenu_parent.h"
#include "platform/widgets/window.h"
#include "ui/generic_slider.h"
#include "ui/menu_slider_items.h"
#include "virtual/stream_view_controller.h"
#include "virtual/stream_windows.h"

namespace orvane {
namespace {

// Adds a state item; a tag that does not fit its fields would name another
// display, so the item is left out.
void addStateItem(platform::Menu& menu, const std::string& title, std::optional<std::int64_t> tag,
                  const std::string& action, bool on, StateStyle style, ItemEnabled enabled = ItemEnabled::yes) {
  if (tag) menu.addItem(stateItem(title, action, *tag, on, style, enabled));
}

void addStreamSeparator(platform::Menu& menu) { menu.addItem(platform::MenuItem::separator()); }

// The displays a display can be mirrored or streamed onto: every other
// display that is present, in list order (a connected virtual display of the
// app through its own display).
std::vector<const DisplayFacts*> candidateDisplays(const Display& display, RebuildCache& cache) {
  std::vector<const DisplayFacts*> out;
  // Displays are compared by identifier, so only the display itself is left out. The returned
  // pointers point into the cache and are valid only while that cache lives.
  for (const auto& other : cache.displays())
    if (other.display->identifier != display.identifier) out.push_back(&other);
  return out;
}

// Whether `other` shows the picture of `display`.
bool showsPictureOf(const Display& other, const Display& display) {
  // A display that mirrors nothing has an effective id that matches no display here, so it counts
  // as showing no one's picture.
  return other.mirroring.effectiveDisplayId == display.identifier;
}

enum class CandidateList { mirror, stream };

// "Name (Main)" or "Name (Extended, Mirror Target, Dummy)".
std::string candidateTitle(const Display& display, const DisplayFacts& other, CandidateList list) {
  std::string title = other.name;
  // Example: a non-main, non-dummy display named "Side" that mirrors `display` gets "Side
  // (Extended, Mirror Target)" in the mirror list and "Side (Extended)" in the stream list,
  // because only the mirror list adds "Mirror Target".
  title += other.isMain ? " (Main" : " (Extended";
  if (list == CandidateList::mirror && showsPictureOf(*other.display, display)) title += ", Mirror Target";
  if (other.display->isDummy) title += ", Dummy";
  return title += ")";
}

// "Display", or "Dummy" for one of the app's virtual displays.
std::string kindWord(const Display& display) { return display.isDummy ? "Dummy" : "Display"; }

bool isPaused(const std::shared_ptr<platform::Window>& window) {
  // A window without a stream controller counts as running, so the item offers "Pause".
  auto controller = streamViewController(window);
  return controller && controller->isPaused;
}

// Neither one of the app's virtual displays nor another program's is online:
// only then can a capture leave the mouse cursor out.
bool cursorCanBeHidden() { return !app || (!app->isDummyDisplayPresent() && !app->isVirtualDisplayPresent()); }

// A choice item: its title and the value its tag carries in the value field.
struct Choice {
  const char* title;
  std::int64_t value;
};

void addStreamWindowCommands(platform::Menu& menu, const Display& display) {
  // Precondition: the display has a full-screen window, because the window is dereferenced below.
  // makeStreamSubmenu calls this only after checking that.
  const auto& window = fullScreenWindowOf(display);
  addStreamSeparator(menu);
  const bool paused = isPaused(window);
  // The title and icon flip with the state, so one action, "fullScreenWindowPause:", serves both
  // pausing and unpausing.
  menu.addItem(actionItem(std::string(paused ? "Unpause" : "Pause") + " Streaming", "fullScreenWindowPause:",
                          display.tagNumber, menuIconName(paused ? "play.fill" : "pause.fill")));
  const bool visible = window->isVisible();
  menu.addItem(actionItem(std::string(visible ? "Hide" : "Unhide") + " Stream", "fullScreenWindowHide:",
                          display.tagNumber, menuIconName(visible ? "rectangle.dashed" : "macwindow.on.rectangle")));
}

void addStreamOptions(platform::Menu& menu, const std::shared_ptr<Display>& display) {
  // Items tagged with `t` carry only the tag number, which the toggle actions read as a whole tag.
  // Choice items instead pack a value into the value field through displayValueTag.
  const std::int64_t t = display->tagNumber;
  addStreamSeparator(menu);
  addStateItem(menu, "Enable Cropping", t, "isFullScreenWindowPartial:",
               display->prefsBool(PrefKey::isFullScreenWindowPartial), StateStyle::check);
  // The crop picture names the item: it shows even without menu icons.
  menu.addItem(actionItem("Define Crop Area", "setFullScreenWindowPartial:", t, "crop"));
  addStreamSeparator(menu);
  addStateItem(menu, "Flip Horizontally", t, "isFullScreenWindowFlipHorizontal:",
               display->prefsBool(PrefKey::isFullScreenWindowFlipHorizontal), StateStyle::check);
  addStateItem(menu, "Flip Vertically", t, "isFullScreenWindowFlipVertical:",
               display->prefsBool(PrefKey::isFullScreenWindowFlipVertical), StateStyle::check);
  addStreamSeparator(menu);
  // The setting holds degrees, while each choice's tag carries quarter turns. Example: choice 2 is
  // checked when the stored float equals 180. A stored angle that is not 0, 90, 180 or 270 leaves
  // no rotation item checked.
  const float rotation = display->prefsFloat(PrefKey::fullScreenWindowRotateBy);
  for (const Choice& c : {Choice{"No Stream Rotation", 0}, Choice{"Rotate Stream by 90°", 1},
                          Choice{"Rotate Stream by 180°", 2}, Choice{"Rotate Stream by 270°", 3}})
    addStateItem(menu, c.title, displayValueTag(*display, c.value), "fullScreenWindowRotateBy:",
                 rotation == static_cast<float>(c.value * 90), StateStyle::radio);
  addStreamSeparator(menu);
  const bool freeAspect = display->prefsBool(PrefKey::isFullScreenWindowFreeAspect);
  addStateItem(menu, "Free Aspect Ratio", t, "isFullScreenWindowFreeAspect:", freeAspect, StateStyle::check);
  if (cursorCanBeHidden())
    addStateItem(menu, "Hide Mouse Cursor", t, "isFullScreenWindowCursorHidden:",
                 display->prefsBool(PrefKey::isFullScreenWindowCursorHidden), StateStyle::check);
  addStreamSeparator(menu);
  // A stretched picture fills the target: there is nothing to align.
  const ItemEnabled alignable = freeAspect ? ItemEnabled::no : ItemEnabled::yes;
  // The alignment values are 0 for center, 1 for top or left and 2 for bottom or right. They are
  // listed in screen order, not in value order, and the radio mark follows the stored integer.
  const std::int64_t vertical = display->prefsInteger(PrefKey::fullScreenWindowVerticalLocation);
  for (const Choice& c : {Choice{"Vertical Alignment - Top", 1}, Choice{"Vertical Alignment - Center", 0},
                          Choice{"Vertical Alignment - Bottom", 2}})
    addStateItem(menu, c.title, displayValueTag(*display, c.value), "fullScreenWindowVerticalLocation:",
                 vertical == c.value, StateStyle::radio, alignable);
  const std::int64_t horizontal = display->prefsInteger(PrefKey::fullScreenWindowHorizontalLocation);
  for (const Choice& c : {Choice{"Horizontal Alignment - Left", 1}, Choice{"Horizontal Alignment - Center", 0},
                          Choice{"Horizontal Alignment - Right", 2}})
    addStateItem(menu, c.title, displayValueTag(*display, c.value), "fullScreenWindowHorizontalLocation:",
                 horizontal == c.value, StateStyle::radio, alignable);
  addStreamSeparator(menu);
  // The submenus' sliders keep their width: they are not listed in menuSliders.
  addSliderItemToMenu(menu, makeStreamUnderscanSlider(display), false);
}

void addPipWindowStart(platform::Menu& menu, const Display& display) {
  const std::int64_t t = display.tagNumber;
  // Without a window, only the start item is offered. "showDisplayPipWindow:" is sent both to
  // start the window and to bring an existing one to the front.
  if (!pipWindowOf(display)) {
    menu.addItem(actionItem("Start Picture in Picture", "showDisplayPipWindow:", t, menuIconName("play.fill")));
    return;
  }
  menu.addItem(
      actionItem("Show and Bring to Front", "showDisplayPipWindow:", t, menuIconName("macwindow.on.rectangle")));
  menu.addItem(actionItem("Stop Picture in Picture", "destroyDisplayPipWindow:", t, menuIconName("stop.fill")));
  const bool paused = isPaused(pipWindowOf(display));
  menu.addItem(actionItem(std::string(paused ? "Unpause" : "Pause") + " Picture in Picture", "pipPause:", t,
                          menuIconName(paused ? "play.fill" : "pause.fill")));
}

void addPipOptions(platform::Menu& menu, const std::shared_ptr<Display>& display) {
  const std::int64_t t = display->tagNumber;
  addStreamSeparator(menu);
  addStateItem(menu, "Start Automatically", t, "isPipAutoStart:", display->prefsBool(PrefKey::isPipAutoStart),
               StateStyle::check);
  addStreamSeparator(menu);
  // Priority 0, 1 or 2 travels in the value field. A stored priority outside that range leaves no
  // radio item on.
  const std::int64_t priority = display->prefsInteger(PrefKey::pipWindowPriority);
  for (const Choice& c : {Choice{"Normal Window Priority", 0}, Choice{"Keep Above Other Windows", 1},
                          Choice{"Above Menu, Dock, Spaces", 2}})
    addStateItem(menu, c.title, displayValueTag(*display, c.value), "pipWindowPriority:", priority == c.value,
                 StateStyle::radio);
  addStreamSeparator(menu);
  addStateItem(menu, "Enable Cropping", t, "isPipWindowPartial:", display->prefsBool(PrefKey::isPipWindowPartial),
               StateStyle::check);
  menu.addItem(actionItem("Define Crop Area", "setPipWindowPartial:", t, "crop"));
  addStreamSeparator(menu);
  addStateItem(menu, "Flip Horizontally", t, "isPipFlipHorizontal:", display->prefsBool(PrefKey::isPipFlipHorizontal),
               StateStyle::check);
  addStateItem(menu, "Flip Vertically", t, "isPipFlipVertical:", display->prefsBool(PrefKey::isPipFlipVertical),
               StateStyle::check);
  addStreamSeparator(menu);
  // The rotation items work as in the stream options, with the window's own "pipRotateBy" degrees
  // compared against quarter turns times 90.
  const float rotation = display->prefsFloat(PrefKey::pipRotateBy);
  for (const Choice& c : {Choice{"No Window Rotation", 0}, Choice{"Rotate Window by 90°", 1},
                          Choice{"Rotate Window by 180°", 2}, Choice{"Rotate Window by 270°", 3}})
    addStateItem(menu, c.title, displayValueTag(*display, c.value), "pipRotateBy:",
                 rotation == static_cast<float>(c.value * 90), StateStyle::radio);
  addStreamSeparator(menu);
  const bool freeAspect = display->prefsBool(PrefKey::isPipWindowFreeAspect);
  const bool hideTitlebar = display->prefsBool(PrefKey::isPipWindowHideTitlebar);
  addStateItem(menu, "Free Aspect Ratio", t, "isPipWindowFreeAspect:", freeAspect, StateStyle::check);
  addStateItem(menu, "Hide Titlebar and Controls", t, "isPipWindowHideTitlebar:", hideTitlebar, StateStyle::check);
  // Only a window without title bar and with a free aspect can go without its shadow.
  addStateItem(menu, "Hide Window Shadow", t, "isPipWindowHideShadow:",
               display->prefsBool(PrefKey::isPipWindowHideShadow), StateStyle::check,
               freeAspect && hideTitlebar ? ItemEnabled::yes : ItemEnabled::no);
  if (cursorCanBeHidden())
    addStateItem(menu, "Hide Mouse Cursor", t, "isPipWindowCursorHidden:",
                 display->prefsBool(PrefKey::isPipWindowCursorHidden), StateStyle::check);
  addStreamSeparator(menu);
  addSliderItemToMenu(menu, makePipAlphaSlider(display), false);
}

// Precondition: the display has a picture-in-picture window, which is dereferenced below.
// makePipSubmenu checks this before calling.
void addPipWindowCommands(platform::Menu& menu, const Display& display) {
  const std::int64_t t = display.tagNumber;
  addStreamSeparator(menu);
  menu.addItem(actionItem("Hide (Keep PIP Window)", "hidePipWindow:", t, menuIconName("xmark.circle.fill")));
  menu.addItem(actionItem("Miniaturize", "minimizePipWindow:", t, menuIconName("minus.circle.fill")));
  // A window whose collection behaviour includes full-screen-primary gets a full-screen toggle;
  // any other window gets "Zoom" instead.
  if (pipWindowOf(display)->collectionBehavior & platform::WindowCollectionBehavior::fullScreenPrimary)
    menu.addItem(actionItem("Toggle Full Screen (Stretch)", "fullscreenPipWindow:", t,
                            menuIconName("arrow.up.backward.and.arrow.down.forward.circle.fill")));
  else
    menu.addItem(actionItem("Zoom", "zoomPipWindow:", t, menuIconName("plus.circle.fill")));
}

}  // namespace

std::shared_ptr<platform::MenuItem> makeMirrorSubmenu(const std::shared_ptr<Display>& display) {
  // A mirror target shows another display's picture: it has none to give.
  if (!display || display->mirroring.isMirrorTarget) return nullptr;
  // `own` is a local that RebuildCache::current may fill, so the candidate pointers are used only
  // within this call.
  std::optional<RebuildCache> own;
  const auto candidates = candidateDisplays(*display, RebuildCache::current(own));
  if (candidates.empty()) return nullptr;
  auto menu = std::make_shared<platform::Menu>();
  // Room for one item per candidate, plus the separator and "Stop Mirroring".
  menu->reserveItems(candidates.size() + 2);
  bool anyMirrors = false;
  for (const auto* other : candidates) {
    // Choosing a display that mirrors this one ends its mirroring (no display
    // in the value field); any other starts it.
    const Display& shown = *other->display;
    const bool mirrors = showsPictureOf(shown, *display);
    anyMirrors = anyMirrors || mirrors;
    // A tag that does not fit its fields makes addStateItem drop that candidate, so the submenu
    // can hold fewer items than there are candidates.
    addStateItem(*menu, candidateTitle(*display, *other, CandidateList::mirror),
                 mirrors ? std::optional<std::int64_t>(shown.tagNumber)
                         : deviceValueTag(shown.tagNumber, display->tagNumber),
                 "mirrorDisplay:", mirrors, StateStyle::check);
  }
  // With a single candidate, "Stop Mirroring" follows it directly, with no separator.
  if (candidates.size() >= 2) addStreamSeparator(*menu);
  // The display field is 0 and the value field names this display. The radio mark is on when no
  // candidate currently mirrors it.
  addStateItem(*menu, "Stop Mirroring", deviceValueTag(0, display->tagNumber), "mirrorDisplay:", !anyMirrors,
               StateStyle::radio);
  return makeSubmenuParent("Mirror " + kindWord(*display), "rectangle.on.rectangle", menu);
}

std::shared_ptr<platform::MenuItem> makeStreamSubmenu(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  // 0 means no stream is running. A candidate's radio mark is on when its identifier equals this
  // target.
  const std::uint32_t target = fullScreenTargetOf(*display);
  // A mirror target keeps the submenu only to end a stream it still runs.
  if (display->mirroring.isMirrorTarget && target == 0) return nullptr;
  std::optional<RebuildCache> own;
  const auto candidates = candidateDisplays(*display, RebuildCache::current(own));
  if (candidates.empty()) return nullptr;
  auto menu = std::make_shared<platform::Menu>();
  // The candidate goes in the display field as the stream target and this display goes in the
  // value field as the source, matching how "fullScreenStreamDisplay:" reads the tag.
  for (const auto* other : candidates)
    addStateItem(*menu, candidateTitle(*display, *other, CandidateList::stream),
                 deviceValueTag(other->display->tagNumber, display->tagNumber), "fullScreenStreamDisplay:",
                 target == other->display->identifier, StateStyle::radio);
  // A display field of 0 asks the action to end the stream. Unlike the mirror submenu, no
  // separator comes before it.
  addStateItem(*menu, "Stop Streaming", deviceValueTag(0, display->tagNumber), "fullScreenStreamDisplay:", target == 0,
               StateStyle::radio);
  // Pause and hide appear only while a full-screen window exists. The options are always added, so
  // they can be set before streaming starts.
  if (fullScreenWindowOf(*display)) addStreamWindowCommands(*menu, *display);
  addStreamOptions(*menu, display);
  return makeSubmenuParent("Stream " + kindWord(*display), "macwindow.on.rectangle", menu);
}

std::shared_ptr<platform::MenuItem> makePipSubmenu(const std::shared_ptr<Display>& display) {
  if (!display) return nullptr;
  // A mirror target keeps the submenu only to handle a window it still has.
  if (display->mirroring.isMirrorTarget && !pipWindowOf(*display)) return nullptr;
  std::optional<RebuildCache> own;
  // With fewer than two present displays, the submenu appears only when the app setting
  // "showPipWithSingleDisplay" is on.
  if (RebuildCache::current(own).displays().size() < 2 && !appPrefsBool(PrefKey::showPipWithSingleDisplay))
    return nullptr;
  auto menu = std::make_shared<platform::Menu>();
  addPipWindowStart(*menu, *display);
  addPipOptions(*menu, display);
  if (pipWindowOf(*display)) addPipWindowCommands(*menu, *display);
  return makeSubmenuParent("Picture in Picture", "pip", menu);
}

}  // namespace orvane
