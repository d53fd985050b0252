// The grid-row builders from which every settings pane rebuilds its grid:
// the grid itself, label-and-control rows (checkbox, radio button, text, any
// view), help-text rows and separators. Each builder that adds a row returns
// the height it added (the row, its paddings and the grid's row spacing), so a
// pane sums them to size its document view.
//
// Controls bound to a setting carry the PrefKey raw value as identifier and,
// when they concern one device, its tag number as tag; they have no target,
// so their action travels the responder chain to the pane's view controller.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/pref_key.h"
#include "platform/graphics/color.h"
#include "platform/widgets/grid_view.h"
#include "platform/widgets/selector.h"

namespace orvane::GUI {

// A grid of four columns and no rows, with the kit's spacings; column 0 places
// its views trailing, the others leading, and column i is widths[i] wide.
std::shared_ptr<platform::GridView> makeGrid(double width1, double width2, double width3, double width4);

// A row holding only `view` (an empty view when null) over all columns.
double addFullWidthRow(platform::GridView& grid, double rowHeight, std::shared_ptr<platform::View> view = nullptr,
                       platform::GridCellPlacement placement = platform::GridCellPlacement::leading);

// A one-point line as wide as the pane's document, in `borderColor`.
double addSeparatorRow(platform::GridView& grid, platform::Color borderColor, double topPadding, double bottomPadding);
// A one-point line as wide as a section box's inside, centred.
double addInsetSeparatorRow(platform::GridView& grid, platform::Color borderColor, double topPadding,
                            double bottomPadding);

// A small secondary-coloured wrapping text under the control column; nothing
// (and 0) when the text is absent. An empty text still adds its row.
double addHelpTextRow(platform::GridView& grid, const std::optional<std::string>& text, double rowHeight);

struct RadioRowParams {
  std::string label{};
  std::string title{};
  std::optional<std::string> helpText{};
  double bottomPadding = 0;
  double helpRowHeight = 16;
  // The button's state; when absent it is on exactly when the integer setting equals the tag.
  std::optional<bool> state{};
  PrefKey key = PrefKey::value;
  // With an item the setting is raw value + "@2:" + item + "-".
  std::optional<std::string> item{};
  std::int64_t tag = 0;
  platform::Action action{};
  bool small = false;
};
// A label and a radio button; the height includes the help row.
double addRadioRow(platform::GridView& grid, const RadioRowParams& row);

struct CheckboxRowParams {
  std::string label{};
  std::string title{};
  bool enabled = true;
  std::optional<std::string> helpText{};
  double bottomPadding = 0;
  double helpRowHeight = 16;
  // The checkbox's state; when absent it is read from the setting (off without a key).
  std::optional<bool> state{};
  // The identifier of a checkbox bound to no setting, by which it is found
  // again once its pane is rebuilt (one bound to a setting carries its key's).
  std::optional<std::string> identifier{};
  std::optional<PrefKey> key{};
  std::optional<std::string> item{};
  // The setting is app-wide (otherwise it belongs to the device whose tag number is `tag`).
  bool global = false;
  // The identifier carries the item too: raw value + "@2:" + item + "-".
  bool itemInIdentifier = false;
  // The checkbox shows the opposite of the setting.
  bool inverted = false;
  std::int64_t tag = 0;
  // The checkbox gets no tag and reads the app-wide setting.
  bool noTag = false;
  platform::Action action{};
  bool small = false;
};
// A label and a checkbox bound to a Bool setting; the height includes the help row.
double addCheckboxRow(platform::GridView& grid, const CheckboxRowParams& row);

struct TextRowParams {
  std::string label{};
  std::string text{};
  std::optional<std::string> helpText{};
  double bottomPadding = 0;
  double helpRowHeight = 16;
  bool small = false;
  // In the user's fixed-pitch font, wrapped at any character.
  bool monospaced = false;
  bool selectable = false;
  int lineCount = 1;
  // The line count is the number of "\n"-separated pieces of the text instead.
  bool countLines = false;
};
// A label and a text; the row is lines x 13 high when monospaced, x 14 when
// small, x 16 otherwise. The height includes the help row.
double addTextRow(platform::GridView& grid, const TextRowParams& row);

// A label and any view; the grid sizes the row, the caller gives the view's height.
double addViewRow(platform::GridView& grid, const std::string& label, std::shared_ptr<platform::View> view,
                  bool small, double bottomPadding, double viewHeight);

}  // namespace orvane::GUI
