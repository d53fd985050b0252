// The DDC input source list of a display in the Displays pane: a checkbox
// that switches the display to an edited copy of its input list, a grid with
// a row per input (value, icon, description, menu visibility), and buttons
// that hide every input or go back to the default list. The list and its
// storage belong to the display's DDC controller; every edit saves the whole
// effective list with the change and rebuilds both panes that show inputs
// and the status menu.
#include "base/packed_tag.h"
#include "base/prefs.h"
#include "controls/ddc.h"
#include "display/display.h"
#include "display/display_lookup.h"
#include "menu/input_icon.h"
#include "menu/status_menu.h"
#include "platform/widgets/image_catalog.h"
#include "platform/widgets/popup_button.h"
#include "platform/widgets/stack_view.h"
#include "settings/displays_pane.h"
#include "settings/displays_pane_rows.h"
#include "settings/keyboard_pane.h"
#include "settings/panes.h"
#include "ui/gui_constants.h"
#include "ui/gui_grid_rows.h"
#include "ui/gui_symbol_image.h"

namespace orvane {
namespace {

using platform::GridCellPlacement;

// The inner grid's columns: value, icon, description, menu visibility.
constexpr double kInputColumns[] = {40, 50, 120, 120};
// However many inputs it shows, the inner grid's row counts this high (the
// default list's rows fit in it).
constexpr double kInputGridCountedHeight = 820;
// The inner grid's header row and input rows.
constexpr double kInputHeaderHeight = 14;
constexpr double kInputRowHeight = 18;

constexpr const char* kVisibilityTitles[] = {"Hidden", "Always visible"};
constexpr std::int64_t kLowestVisibility = 4;

platform::Font smallFont() { return platform::Font::systemFont(platform::Font::smallSystemFontSize); }

std::shared_ptr<platform::TextField> centredLabel(const std::string& text) {
  auto label = smallPaneLabel(text);
  label->alignment = platform::TextAlignment::center;
  return label;
}

// The tag of an input row's controls: the display's tag number and, from bit
// 24, the input's value (its low 24 bits for a negative value, which then
// matches no input).
std::int64_t inputRowTag(std::int64_t displayTag, std::int16_t value) {
  return deviceValueTag(displayTag, static_cast<std::int64_t>(value) & 0xFFFFFF).value_or(displayTag);
}

std::shared_ptr<platform::PopUpButton> iconPopUp(const DDC::InputSource& source, std::int64_t tag,
                                                 const std::shared_ptr<platform::Responder>& target) {
  auto popUp = std::make_shared<platform::PopUpButton>();
  popUp->controlSize = platform::ControlSize::small;
  popUp->font = smallFont();
  popUp->setFrameSize({kInputColumns[1], 16});
  std::shared_ptr<platform::MenuItem> match;
  for (InputIcon icon : allCases<InputIcon>()) {
    const std::string name(rawValue(icon));
    // Items are added to the menu directly: every title is empty.
    auto item = std::make_shared<platform::MenuItem>();
    item->identifier = name;
    item->image = name.empty() ? GUI::symbolImage("circle.dashed") : platform::imageNamed(name);
    popUp->menu()->addItem(item);
    if (name == source.iconName && !match) match = item;
  }
  if (match)
    popUp->selectItem(match);
  else
    popUp->selectItemAt(0);
  popUp->tag = tag;
  popUp->setTarget(target);
  popUp->action = "selectDdcInputIcon:";
  return popUp;
}

std::shared_ptr<platform::PopUpButton> visibilityPopUp(const DDC::InputSource& source, std::int64_t tag,
                                                       const std::shared_ptr<platform::Responder>& target) {
  auto popUp = std::make_shared<platform::PopUpButton>();
  for (std::int64_t visibility = 0; visibility <= kLowestVisibility; ++visibility) {
    popUp->addItem(visibility < 2 ? kVisibilityTitles[visibility] : "Unfold " + std::to_string(visibility - 1));
    popUp->lastItem()->tag = visibility;
  }
  stylePanePopUp(*popUp);
  popUp->selectItemWithTag(source.priority);
  popUp->tag = tag;
  popUp->setTarget(target);
  popUp->action = "selectDdcDdcInputVisibility:";
  return popUp;
}

// One input's row: its value, icon, description and menu visibility.
void addInputRow(platform::GridView& inputs, const DDC::InputSource& source, std::int64_t tag,
                 const std::shared_ptr<platform::Responder>& target) {
  const std::int64_t rowTag = inputRowTag(tag, source.value);
  auto description = platform::TextField::textFieldWithString(source.description);
  description->isBordered = false;
  description->isBezeled = false;
  description->font = smallFont();
  description->setFrameSize({kInputColumns[2], kInputRowHeight});
  description->tag = rowTag;
  description->setTarget(target);
  description->action = "savetDdcInputDescription:";
  auto row = inputs.addRow({centredLabel(std::to_string(source.value)), iconPopUp(source, rowTag, target),
                            description, visibilityPopUp(source, rowTag, target)});
  row->yPlacement = GridCellPlacement::center;
  row->height = kInputRowHeight;
}

// The inner grid of the input list: a header row and a row per input.
std::shared_ptr<platform::GridView> inputGrid(DDC& ddc, std::int64_t tag,
                                              const std::shared_ptr<platform::Responder>& target) {
  auto inputs = std::make_shared<platform::GridView>(4, 0);
  inputs->rowSpacing = GUI::gridRowSpacing;
  inputs->columnSpacing = GUI::gridColumnSpacing;
  for (std::size_t i = 0; i < 4; ++i) {
    inputs->column(i)->width = kInputColumns[i];
    inputs->column(i)->xPlacement = GridCellPlacement::fill;
  }
  inputs->addRow({centredLabel("Value"), centredLabel("Icon"), centredLabel("Description"),
                  centredLabel("Menu visibility")})
      ->height = kInputHeaderHeight;
  for (const auto& source : ddc.inputSources()) addInputRow(*inputs, source, tag, target);
  inputs->layoutSubtreeIfNeeded();
  return inputs;
}

// The list's two buttons over the control columns; the height they add.
double addInputButtonsRow(platform::GridView& grid, std::int64_t tag,
                          const std::shared_ptr<platform::Responder>& target) {
  auto buttons = platform::StackView::withViews(
      {smallPaneButton("Reset Default Input Sources", "resetDdcInputSources:", tag, target),
       smallPaneButton("Set All to Hidden", "hideAllDdcInputSources:", tag, target)});
  buttons->orientation = platform::UserInterfaceOrientation::horizontal;
  buttons->layoutSubtreeIfNeeded();
  auto row = grid.addRow({std::make_shared<platform::View>(), buttons});
  grid.mergeCells({1, grid.numberOfColumns() - 2}, {grid.numberOfRows() - 1, 1});
  row->height = 16;
  row->topPadding = 10;
  return 16 + GUI::gridRowSpacing + 10;
}

}  // namespace

void DisplaysViewController::addInputSourceRows(PaneGrid& build, Display& display, DDC& ddc) {
  auto& grid = *build.grid;
  const std::int64_t tag = display.tagNumber;
  auto self = shared_from_this();
  const std::string item = ddc.prefsKey(Control::hardwareInputSource);
  const bool custom = prefs().boolForKey(prefsKey(PrefKey::ddcUseCustomInputSources, item));
  build.height += GUI::addCheckboxRow(
      grid, {.title = "Customize the DDC input source list for this display",
             .helpText = "The default input source list reflects commonly occuring assignments, but the actual list "
                         "varies by display vendor/model.",
             .helpRowHeight = 28,
             .state = custom,
             .key = PrefKey::ddcUseCustomInputSources,
             .item = item,
             .itemInIdentifier = true,
             .tag = tag,
             .action = "controlTogglePreferenceWithoutSetup:",
             .small = true});
  if (!custom) return;
  build.height += GUI::addViewRow(grid, "", inputGrid(ddc, tag, self), true, 2, kInputGridCountedHeight);
  // The pane grid's row is as high as it counts, with the inner grid at its top.
  grid.row(grid.numberOfRows() - 1)->height = kInputGridCountedHeight;
  grid.row(grid.numberOfRows() - 1)->yPlacement = GridCellPlacement::top;
  build.height += addInputButtonsRow(grid, tag, self);
}

void DisplaysViewController::editInputSources(platform::Object* sender, const InputEdit& edit) {
  auto* view = dynamic_cast<platform::View*>(sender);
  auto display = view ? displayWithTag(tagDevice(view->tag)) : nullptr;
  auto ddc = display ? ddcController(*display) : nullptr;
  if (ddc) {
    const std::int64_t value = tagValue(view->tag);
    auto sources = ddc->inputSources();
    for (auto& source : sources)
      if (edit.allInputs || (source.value >= 0 && source.value == value)) edit.change(source);
    ddc->saveCustomInputSources(sources);
  }
  rebuildInputSourcePanes();
}

void DisplaysViewController::rebuildInputSourcePanes() {
  rebuildPane();
  if (auto keyboard = keyboardPane()) keyboard->rebuildPane();
  updateMenu();
}

void DisplaysViewController::selectDdcInputIcon(platform::Object* sender) {
  auto* popUp = dynamic_cast<platform::PopUpButton*>(sender);
  auto selected = popUp ? popUp->selectedItem() : nullptr;
  const std::string name = selected && selected->identifier ? *selected->identifier : "";
  editInputSources(sender, {[&](DDC::InputSource& source) { source.iconName = name; }});
}

void DisplaysViewController::savetDdcInputDescription(platform::Object* sender) {
  auto* field = dynamic_cast<platform::TextField*>(sender);
  if (!field) return rebuildInputSourcePanes();
  const std::string text = field->stringValue;
  editInputSources(sender, {[&](DDC::InputSource& source) { source.description = text; }});
}

void DisplaysViewController::selectDdcDdcInputVisibility(platform::Object* sender) {
  auto* popUp = dynamic_cast<platform::PopUpButton*>(sender);
  auto selected = popUp ? popUp->selectedItem() : nullptr;
  const std::int64_t priority = selected ? selected->tag : 0;
  editInputSources(sender, {[&](DDC::InputSource& source) { source.priority = priority; }});
}

void DisplaysViewController::hideAllDdcInputSources(platform::Object* sender) {
  editInputSources(sender, {[](DDC::InputSource& source) { source.priority = 0; }, true});
}

void DisplaysViewController::resetDdcInputSources(platform::Object* sender) {
  auto* view = dynamic_cast<platform::View*>(sender);
  auto display = view ? displayWithTag(view->tag) : nullptr;
  if (auto ddc = display ? ddcController(*display) : nullptr) ddc->removeCustomInputSources();
  rebuildInputSourcePanes();
}

}  // namespace orvane
