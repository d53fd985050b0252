/*
 * Builds the rows of a four-column settings grid. Each builder appends its row (and an optional
 * help row) at the end of the grid, then merges cells in the grid's current last row. It returns
 * the row height plus gridRowSpacing and any paddings. Control rows put the label in column 0 and
 * merge the control from column 1 on. A control's state comes from an explicit value or from
 * app-wide or per-device preferences. Rows must be added one at a time in display order, because
 * each merge targets the last row.
 */
#include "ui/gui_grid_rows.h"

#include <algorithm>

#include "base/device.h"
#include "base/prefs.h"
#include "platform/widgets/application.h"
#include "platform/widgets/box.h"
#include "platform/widgets/button.h"
#include "platform/widgets/named_colors.h"
#include "platform/widgets/text_field.h"
#include "ui/editable_ns_text_field.h"
#include "ui/gui_constants.h"

namespace orvane::GUI {
namespace {

using platform::GridCellPlacement;
using platform::GridRange;

// The columns a control spans: from column 1 over all but two columns.
GridRange controlColumns(const platform::GridView& grid) {
  // With four columns this is location 1 and length 2, i.e. columns 1 and 2, leaving column 3
  // alone; fewer than two columns give an empty range.
  return {1, grid.numberOfColumns() >= 2 ? grid.numberOfColumns() - 2 : 0};
}

// Called right after addRow, so the grid has at least one row here.
std::size_t lastRow(const platform::GridView& grid) { return grid.numberOfRows() - 1; }

platform::Font rowFont(bool small) {
  return small ? platform::Font::systemFont(smallFontSize) : platform::Font::systemFont();
}

platform::Color systemColor(platform::NamedColor name) {
  return platform::resolveColor(name, platform::Application::shared()->effectiveAppearance());
}

// A label-and-control row: the control merged over the control columns.
double addControlRow(platform::GridView& grid, const std::shared_ptr<platform::View>& label,
                     const std::shared_ptr<platform::View>& control, double height, double bottomPadding) {
  // The label lands in column 0 and the control in column 1, before the merge widens the control.
  auto row = grid.addRow({label, control});
  row->height = height;
  row->bottomPadding = bottomPadding;
  grid.mergeCells(controlColumns(grid), {lastRow(grid), 1});
  // A small row with a bottom padding of 4 returns 14 + 4 + 6 = 24.
  return height + bottomPadding + gridRowSpacing;
}

std::shared_ptr<platform::TextField> makeLabel(const std::string& text, bool small) {
  auto label = platform::TextField::labelWithString(text);
  if (small) {
    label->font = rowFont(true);
    // Only small labels need resizing, since labelWithString already fits the text in the default
    // font.
    label->sizeToFit();
  }
  return label;
}

void styleSmall(platform::Button& button) {
  button.font = rowFont(true);
  button.controlSize = platform::ControlSize::small;
}

}  // namespace

std::shared_ptr<platform::GridView> makeGrid(double width1, double width2, double width3, double width4) {
  auto grid = std::make_shared<platform::GridView>(4, 0);
  grid->rowSpacing = gridRowSpacing;
  grid->columnSpacing = gridColumnSpacing;
  // Autoresizing constraints are turned off so the pane can place the grid with its own
  // constraints.
  grid->translatesAutoresizingMaskIntoConstraints = false;
  const double widths[] = {width1, width2, width3, width4};
  for (std::size_t i = 0; i < 4; ++i) {
    // Column 0 aligns trailing so labels sit against the controls in column 1.
    grid->column(i)->xPlacement = i == 0 ? GridCellPlacement::trailing : GridCellPlacement::leading;
    grid->column(i)->width = widths[i];
  }
  return grid;
}

double addFullWidthRow(platform::GridView& grid, double rowHeight, std::shared_ptr<platform::View> view,
                       GridCellPlacement placement) {
  // A null view becomes an empty view, so the row still reserves rowHeight as a spacer.
  if (!view) view = std::make_shared<platform::View>();
  auto row = grid.addRow({view});
  grid.mergeCells({0, grid.numberOfColumns()}, {lastRow(grid), 1});
  grid.cell(0, lastRow(grid))->xPlacement = placement;
  row->height = rowHeight;
  return rowHeight + gridRowSpacing;
}

namespace {
double addLineRow(platform::GridView& grid, const std::shared_ptr<platform::Box>& line, GridCellPlacement placement,
                  double topPadding, double bottomPadding) {
  auto row = grid.addRow({line});
  grid.mergeCells({0, grid.numberOfColumns()}, {lastRow(grid), 1});
  grid.cell(0, lastRow(grid))->xPlacement = placement;
  row->topPadding = topPadding;
  row->height = 1;
  row->bottomPadding = bottomPadding;
  // A top padding of 10 and a bottom padding of 5 give 1 + 6 + 10 + 5 = 22.
  return 1 + gridRowSpacing + topPadding + bottomPadding;
}

std::shared_ptr<platform::Box> makeLine(platform::Color borderColor, double width) {
  auto line = std::make_shared<platform::Box>(platform::makeRect(0, 0, width, 1.0));
  line->boxType = platform::BoxType::custom;
  line->borderColor = borderColor;
  return line;
}
}  // namespace

double addSeparatorRow(platform::GridView& grid, platform::Color borderColor, double topPadding, double bottomPadding) {
  // The fill placement and the 819-point line make the separator span the whole grid.
  return addLineRow(grid, makeLine(borderColor, paneDocumentWidth), GridCellPlacement::fill, topPadding,
                    bottomPadding);
}

double addInsetSeparatorRow(platform::GridView& grid, platform::Color borderColor, double topPadding,
                            double bottomPadding) {
  // The section box is 819 − 30 + 4 = 793 wide; less 20 this gives 773.
  const double width = sectionBoxWidth - 2 * gridColumnSpacing;
  auto line = makeLine(borderColor, width);
  // The width constraint holds the line at 773 points, since a centred cell does not stretch it.
  line->addConstraint(platform::LayoutAnchor::width, width);
  return addLineRow(grid, line, GridCellPlacement::center, topPadding, bottomPadding);
}

double addHelpTextRow(platform::GridView& grid, const std::optional<std::string>& text, double rowHeight) {
  // Returns 0 without adding a row, so callers can always add its result.
  if (!text) return 0;
  auto label = platform::TextField::labelWithString(*text);
  label->textColor = systemColor(platform::NamedColor::secondaryLabel);
  label->font = platform::Font::systemFont(smallFontSize);
  label->lineBreakMode = platform::LineBreakMode::byWordWrapping;
  label->sizeToFit();
  // An empty view takes column 0 so the text lines up under the controls.
  auto row = grid.addRow({std::make_shared<platform::View>(), label});
  row->height = rowHeight;
  grid.mergeCells(controlColumns(grid), {lastRow(grid), 1});
  return rowHeight + gridRowSpacing;
}

double addRadioRow(platform::GridView& grid, const RadioRowParams& p) {
  auto label = makeLabel(p.label, p.small);
  auto button = platform::Button::radio(p.title, p.action);
  if (p.small) styleSmall(*button);
  button->tag = p.tag;
  bool on = false;
  // An explicit state wins; otherwise the stored integer decides. A stored 2 turns on only the
  // button tagged 2, so the buttons of one key act as a group.
  if (p.state)
    on = *p.state;
  else
    on = prefs().integerForKey(prefsKey(p.key, p.item)) == p.tag;
  button->state = on ? platform::ControlState::on : platform::ControlState::off;
  // The identifier is the bare raw value even when an item is given.
  button->identifier = std::string(rawValue(p.key));
  const double height = p.small ? smallRowHeight : normalRowHeight;
  return addControlRow(grid, label, button, height, p.bottomPadding) +
         addHelpTextRow(grid, p.helpText, p.helpRowHeight);
}

double addCheckboxRow(platform::GridView& grid, const CheckboxRowParams& p) {
  auto label = makeLabel(p.label, p.small);
  auto checkbox = platform::Button::checkbox(p.title, p.action);
  if (p.small) styleSmall(*checkbox);
  // With noTag the checkbox keeps its default tag.
  if (!p.noTag) checkbox->tag = p.tag;
  bool on = false;
  if (p.state) {
    on = *p.state;
  } else if (p.key) {
    // noTag forces the app-wide lookup, since there is no tag to find a device by.
    if (p.global || p.noTag) {
      // Comparing with inverted flips the stored value when inverted is set: a stored true with
      // inverted gives off.
      on = prefs().boolForKey(prefsKey(*p.key, p.item)) != p.inverted;
    } else if (auto device = deviceWithTagNumber(p.tag)) {
      on = device->prefsBool(*p.key, p.item) != p.inverted;
    }
    // A per-device setting of a device that is not there stays off.
  }
  checkbox->state = on ? platform::ControlState::on : platform::ControlState::off;
  if (p.key) {
    std::string identifier(rawValue(*p.key));
    // itemInIdentifier without an item keeps the bare raw value.
    if (p.itemInIdentifier && p.item) identifier = prefsKey(*p.key, p.item);
    checkbox->identifier = identifier;
  } else {
    // Without a key the identifier comes from the parameters and may be absent.
    checkbox->identifier = p.identifier;
  }
  checkbox->isEnabled = p.enabled;
  const double height = p.small ? smallRowHeight : normalRowHeight;
  return addControlRow(grid, label, checkbox, height, p.bottomPadding) +
         addHelpTextRow(grid, p.helpText, p.helpRowHeight);
}

double addTextRow(platform::GridView& grid, const TextRowParams& p) {
  auto label = makeLabel(p.label, p.small);
  // An EditableNSTextField, so editing shortcuts such as Command-C work when the text is
  // selectable.
  auto text = EditableNSTextField::labelWithString(p.text);
  text->isSelectable = p.selectable;
  if (p.small) text->font = rowFont(true);
  if (p.monospaced) {
    // The monospaced font replaces the small font set just above.
    text->font = platform::Font::userFixedPitchFont(smallFontSize);
    text->lineBreakMode = platform::LineBreakMode::byCharWrapping;
  }
  text->sizeToFit();
  int lines = p.lineCount;
  // Newlines plus one: "a\nb\nc" gives 3 lines, and when monospaced 3 × 13 = 39 points.
  if (p.countLines) lines = static_cast<int>(std::count(p.text.begin(), p.text.end(), '\n')) + 1;
  const double lineHeight = p.monospaced ? 13 : p.small ? 14 : 16;
  return addControlRow(grid, label, text, lines * lineHeight, p.bottomPadding) +
         addHelpTextRow(grid, p.helpText, p.helpRowHeight);
}

double addViewRow(platform::GridView& grid, const std::string& label, std::shared_ptr<platform::View> view,
                  bool small, double bottomPadding, double viewHeight) {
  auto row = grid.addRow({makeLabel(label, small), std::move(view)});
  row->bottomPadding = bottomPadding;
  grid.mergeCells(controlColumns(grid), {lastRow(grid), 1});
  // The grid sizes this row itself, so viewHeight only feeds the returned total, not the row.
  return bottomPadding + viewHeight + gridRowSpacing;
}

}  // namespace orvane::GUI
