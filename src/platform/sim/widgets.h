// Simulation side of the widgets: the windows on screen, the status items,
// actions nobody handled, animation groups, the person who answers alerts and
// panels, the person's hands on menus and controls, and canonical dumps of
// menus and view trees.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/result.h"
#include "platform/widgets/alert.h"
#include "platform/widgets/appearance.h"
#include "platform/widgets/file_panel.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/menu.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/slider.h"
#include "platform/widgets/status_item.h"
#include "platform/widgets/text_field.h"
#include "platform/widgets/window.h"

namespace platform::sim {

// Windows: every window still alive (open or closed and still held), in creation order.
std::vector<std::shared_ptr<Window>> windows();
// Windows not closed yet, in creation order.
std::vector<std::shared_ptr<Window>> openWindows();
std::vector<std::shared_ptr<Window>> windowsTitled(const std::string& title);

// Storyboard scenes made so far, in order: "Main general" (storyboard, scene identifier).
std::vector<std::string> instantiatedScenes();

// The person presses a button of the window's title bar
// (Window::standardWindowButton); false when it has none or it is disabled.
bool pressTitleBarButton(Window& window, WindowButton which);
// The person presses the window's close button; answers whether the window closed.
bool pressCloseButton(Window& window);

// The appearance of the system (what the application shows unless it sets its own).
void setSystemAppearance(AppearanceName name);

// An action sent that nobody took: the selector, who sent it, and whether it had a target.
struct UnhandledAction {
  std::string selector;
  std::string sender;
  bool hadTarget = false;
};
std::vector<UnhandledAction> unhandledActions();

// One animation group: its duration, when it began and when its completion
// falls due (virtual-clock seconds), and whether that has run.
struct AnimationGroupRecord {
  double duration = 0;
  double startTime = 0;
  double completionTime = 0;
  bool completed = false;
};
std::vector<AnimationGroupRecord> animationGroups();

// Status items now in the status bar, and how many were ever created.
std::vector<std::shared_ptr<StatusItem>> statusItems();
int statusItemsCreated();
// Takes the item's button away, as a status item without a button has none.
void removeStatusItemButton(StatusItem& item);

// One control of an alert's accessory view as the person sees it.
struct AlertAccessoryItem {
  std::string kind;  // "textField", "checkbox", "radio", "button", "popUpButton", ...
  std::optional<std::string> identifier;
  Rect frame;            // in the accessory view's coordinates
  std::string text;      // the field's text or the button's title
  bool editable = false; // a text field the person can type into
  bool on = false;       // a checkbox's or radio button's state
  TextAlignment alignment = TextAlignment::natural;
  bool bordered = false;         // a text field's border
  bool drawsBackground = false;  // a text field's background
  // Where Tab leads from this control: the index of its next key view among
  // the accessory's controls; none when it has none there.
  std::optional<std::size_t> nextKeyView;
};

// An alert as it was shown, and how it was answered.
struct AlertRecord {
  AlertStyle style = AlertStyle::warning;
  std::string messageText;
  std::string informativeText;
  std::vector<std::string> buttons;
  std::vector<AlertAccessoryItem> accessory;
  bool showsSuppressionButton = false;
  std::string suppressionTitle;
  // Filled in when answered.
  int response = 0;
  bool suppressionOn = false;
  bool scripted = false;  // answered from the queue rather than by the responder
};

// One accessory control changed by the person: found by identifier, else by
// its position among the accessory's controls (depth first, from 0). Text is
// typed as into any field: as valid UTF-8, and text that cannot be typed (see
// whyNotTypeable) leaves the field as it was, which the log says.
struct AccessoryEdit {
  std::optional<std::string> identifier;
  std::optional<std::size_t> index;
  std::optional<std::string> text;  // typed into a text field
  std::optional<bool> on;           // a checkbox's or radio button's state
};

// The person's answer to one alert.
struct AlertAnswer {
  int button = 0;                          // index: 0 is the first button
  std::optional<std::string> buttonTitle;  // when set, the button of this title (overrides the index)
  std::vector<AccessoryEdit> edits;        // applied after the two shortcuts below
  std::optional<bool> accessoryCheckbox;   // state of the accessory view's first checkbox
  std::optional<std::string> accessoryText;  // text of the accessory view's first editable field
  std::optional<bool> suppression;         // state of the suppression checkbox
  // Ends the modal session with this answer instead of a button's, as the
  // application does when it stops or aborts the session (kModalResponseAbort).
  std::optional<int> modalResponse;

  // Presses the button at `index` and changes nothing else.
  static AlertAnswer pressing(int index) {
    AlertAnswer answer;
    answer.button = index;
    return answer;
  }
  // Presses nothing: the session is aborted (the run ends with the alert open).
  static AlertAnswer unanswered() {
    AlertAnswer answer;
    answer.modalResponse = kModalResponseAbort;
    return answer;
  }
};

// Queues the answer for the next alert (first in, first out).
void queueAlertAnswer(AlertAnswer answer);
std::size_t pendingAlertAnswers();

// Answers an alert that arrives with no scripted answer (or an answer naming a
// button it does not have). The console sets one that prints the alert and
// waits for the person; the test fixture one that fails the test. Without one,
// such an alert is a fatal fault of the simulation: nothing is answered silently.
using AlertResponder = std::function<AlertAnswer(const AlertRecord&)>;
void setAlertResponder(AlertResponder responder);

// The person opens the running application again: the reopen event goes to
// the application's handler (at once on the main thread, else through the main
// queue). False when the application registered no handler.
bool reopenApplication();
// Reopen events handed to the application so far.
int reopenEventsDelivered();

// The alert being answered now (the innermost when one opened another), with
// its accessory view as the person sees it; null when none is open.
const Alert* alertOnScreen();

// Every alert shown on this machine, oldest first.
std::vector<AlertRecord> alertsShown();
// The alert as several readable lines (style, texts, buttons, accessory).
std::string describeAlert(const AlertRecord& alert);

// Open and save panels: what the person answers. The path is typed text: it
// arrives as valid UTF-8, and a path that cannot be typed (see
// whyNotTypeable) chooses nothing: the panel answers Cancel, which the log says.
struct PanelAnswer {
  bool ok = false;                  // OK or Cancel
  std::optional<std::string> path;  // OK with a path, or with none
  // Neither: the session is aborted (the run ends with the panel open), and
  // runModal answers ModalResponse::abort.
  bool aborted = false;

  static PanelAnswer unanswered() {
    PanelAnswer answer;
    answer.aborted = true;
    return answer;
  }
};
struct PanelRecord {
  std::string kind;  // "openPanel" or "savePanel"
  std::string title, message, prompt, nameFieldStringValue, nameFieldLabel, directoryPath;
  bool canCreateDirectories = false;
  std::vector<std::string> allowedContentTypes;
  bool canChooseFiles = false, canChooseDirectories = false, allowsMultipleSelection = false;
  PanelAnswer answer;
};
void queuePanelAnswer(PanelAnswer answer);
using PanelResponder = std::function<PanelAnswer(const PanelRecord&)>;
void setPanelResponder(PanelResponder responder);
std::vector<PanelRecord> panelsShown();
std::string describePanel(const PanelRecord& panel);

// --- The person's hands on menus and controls ---

// Opens a menu as a click on its owner would (the delegate hears
// menuNeedsUpdate and menuWillOpen) / closes it (menuDidClose).
void openMenu(const std::shared_ptr<Menu>& menu);
void closeMenu(const std::shared_ptr<Menu>& menu);
// The item reached from `menu` by titles separated by " > " (null when none).
std::shared_ptr<MenuItem> itemAtPath(const std::shared_ptr<Menu>& menu, const std::string& path);
// Selects an item of an open menu: only a visible, enabled, non-separator
// item with an action, without a submenu or a view. The submenus on the way
// open; then every menu from the top closes, and then the action is sent with
// the item as sender. Refused, saying why, when the item cannot be selected.
Result<void> selectItem(const std::shared_ptr<MenuItem>& item);
// Clicks the button found by identifier or title inside the item's view; the
// menu stays open. Refused, saying why, when there is no such enabled button.
Result<void> clickInItemView(const std::shared_ptr<MenuItem>& item, const std::string& idOrTitle);
// The first control in `root` (depth first) whose identifier is `idOrTitle`,
// else the first button titled so.
std::shared_ptr<Control> findControl(const std::shared_ptr<View>& root, const std::string& idOrTitle);
// Clicks the text field, types `text` over its contents and commits it with
// Return: the action is sent once. The text arrives as the keyboard gives it,
// valid UTF-8 (see TextField::editText). False when the field is not editable
// or enabled, or the text cannot be typed (see whyNotTypeable): then nothing
// is typed and no action sent.
bool typeInto(TextField& field, const std::string& text);
// Why a person cannot type `text` into a field (of a window, an alert or a
// panel): it holds U+0000, which no key types; none when it can be typed.
std::optional<std::string> whyNotTypeable(const std::string& text);
// `text` as a field takes it in from the keyboard (see TextField::editText):
// valid UTF-8, each malformed stretch becoming U+FFFD.
std::string typedText(const std::string& text);
// Picks the pop-up's item titled `title` (see PopUpButton::choose).
bool choose(PopUpButton& popUp, const std::string& title);
// Drags the slider's knob to `value` (see Slider::slide).
bool slide(Slider& slider, double value);
// Presses on the slider's knob and drags it to `value` without letting go (a
// slider already held is only moved) / lets go of it. False when the slider
// is disabled or hidden, or (letting go) not held.
bool holdSlider(Slider& slider, double value);
bool releaseSlider(Slider& slider);
// Turns the scroll wheel over the view.
void scroll(View& view, double deltaX, double deltaY, bool inverted = false);

// --- Canonical dumps, one line per item or view ---

// Each item: indentation by depth, state mark, quoted title, then tag, id,
// action, key, image, flags, and what `note` adds for it; a separator is
// "---"; an item's submenu and view tree follow it, indented.
using MenuItemNote = std::function<std::string(const MenuItem&)>;
std::vector<std::string> menuDump(const Menu& menu, const MenuItemNote& note = {});
// One item (with its submenu and view) as menuDump shows it.
std::vector<std::string> menuItemDump(const MenuItem& item, const MenuItemNote& note = {});
// Each view: kind, frame, then identifier, tag, title or text, state, value and flags.
std::vector<std::string> viewTreeDump(const View& view);
// A settings grid, one line per row: "row N", the row's own label in quotes,
// "|", then what its other cells show (views inside containers included),
// separated by " ; ": checkbox, radio, disclosure, button, popUp (selected
// title and items), field, text, slider or line, each with its identifier,
// tag, action and disabled or hidden flags.
std::vector<std::string> gridDump(const GridView& grid);
// What the grid dump shows of one view; none for views that show nothing by
// themselves (plain containers, blank labels, boxes other than lines).
std::optional<std::string> describeGridItem(const View& view);
// A settings pane: a line per coloured banner laid over the pane ("banner
// fill=R G B A frame=... | what it holds"), the rows of the grid in its scroll
// view's document, then
// one line per box drawn behind the grid (a view below it in the document:
// "box rows 7-12 frame=... boxes=7":
// the rows whose middle it covers, and how many boxes are stacked in it). A
// pane without a grid lists what its views show, one a line.
std::vector<std::string> paneDump(const View& paneView);

}  // namespace platform::sim
