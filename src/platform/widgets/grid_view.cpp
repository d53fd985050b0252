/*
 * Lays out views in a grid of rows and columns, with cells that may be merged into rectangles.
 * cells_ is stored row first (cells_[row][column]) and always holds one cell per column in every
 * row. Each cell points to a head: itself, or the top-left cell of the merge that covers it.
 * Inserting or removing rows and adding columns rewrite the stored row and column numbers and
 * shift or drop entries in merges_. metrics() turns content sizes, padding and spacing into column
 * positions and row tops measured down from the grid's top. layoutSubtreeIfNeeded then places each
 * head cell's view inside its span, flipping y because views are y up.
 */
#include "platform/widgets/grid_view.h"

#include <algorithm>

namespace platform {

// Columns are made first so that each row insertRow adds gets one empty cell per column.
GridView::GridView(std::size_t columns, std::size_t rows) {
  for (std::size_t c = 0; c < columns; ++c) columns_.push_back(std::make_shared<GridColumn>());
  for (std::size_t r = 0; r < rows; ++r) insertRow(rows_.size(), {});
}

// A row with more views than there are columns grows the grid. Rows added earlier get empty cells
// for the new columns through addColumn.
std::shared_ptr<GridView> GridView::withViews(const std::vector<std::vector<std::shared_ptr<View>>>& rows) {
  auto g = std::make_shared<GridView>();
  for (auto& r : rows) g->addRow(r);
  return g;
}

std::shared_ptr<GridCell> GridView::cell(std::size_t column, std::size_t row) const {
  // The arguments are column first, but the storage is row first. Any out-of-range index gives
  // nullptr.
  if (row >= cells_.size() || column >= cells_[row].size()) return nullptr;
  return cells_[row][column];
}

std::shared_ptr<GridCell> GridView::cellFor(const std::shared_ptr<View>& view) const {
  for (auto& r : cells_)
    for (auto& c : r)
      if (view && c->contentView == view) return c;
  return nullptr;
}

void GridView::setCellView(const std::shared_ptr<GridCell>& cell, const std::shared_ptr<View>& view) {
  // The old content view leaves the grid before the new one is added; a null view leaves the cell
  // empty.
  if (cell->contentView) cell->contentView->removeFromSuperview();
  cell->contentView = view;
  if (view) addSubview(view);
}

std::shared_ptr<GridRow> GridView::addRow(const std::vector<std::shared_ptr<View>>& views) {
  return insertRow(rows_.size(), views);
}

std::shared_ptr<GridRow> GridView::insertRow(std::size_t index, const std::vector<std::shared_ptr<View>>& views) {
  // An index past the end appends the row.
  index = std::min(index, rows_.size());
  while (columns_.size() < views.size()) addColumn({});
  auto row = std::make_shared<GridRow>();
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), row);
  std::vector<std::shared_ptr<GridCell>> line;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    auto cell = std::make_shared<GridCell>();
    cell->head_ = cell;
    if (c < views.size()) setCellView(cell, views[c]);
    line.push_back(cell);
  }
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(index), std::move(line));
  // Every cell's numbers are rewritten because the rows below the insertion moved down by one.
  for (std::size_t r = 0; r < cells_.size(); ++r)
    for (std::size_t c = 0; c < cells_[r].size(); ++c) cells_[r][c]->row = r, cells_[r][c]->column = c;
  // Merges starting at or below the new row move down with their rows; for example, a merge
  // starting at row 2 moves to row 3 when a row is inserted at 2.
  for (auto& m : merges_)
    if (m.rows.location >= index) ++m.rows.location;
  return row;
}

void GridView::removeRow(std::size_t index) {
  if (index >= rows_.size()) return;
  for (auto& c : cells_[index])
    if (c->contentView) c->contentView->removeFromSuperview();
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(index));
  for (std::size_t r = 0; r < cells_.size(); ++r)
    for (auto& c : cells_[r]) c->row = r;
  // A merge that covered the removed row is dropped whole. Merges below the row move up by one, so
  // a merge at row 3 becomes row 2 after removing row 1.
  merges_.erase(std::remove_if(merges_.begin(), merges_.end(),
                               [&](const Merge& m) {
                                 return index >= m.rows.location && index < m.rows.location + m.rows.length;
                               }),
                merges_.end());
  for (auto& m : merges_)
    if (m.rows.location > index) --m.rows.location;
}

std::shared_ptr<GridColumn> GridView::addColumn(const std::vector<std::shared_ptr<View>>& views) {
  auto column = std::make_shared<GridColumn>();
  columns_.push_back(column);
  // One new cell is appended to each existing row. views[r] fills row r, and views beyond the row
  // count are ignored. Merges keep their places because the column goes on the end.
  for (std::size_t r = 0; r < cells_.size(); ++r) {
    auto cell = std::make_shared<GridCell>();
    cell->head_ = cell;
    cell->row = r;
    cell->column = columns_.size() - 1;
    if (r < views.size()) setCellView(cell, views[r]);
    cells_[r].push_back(cell);
  }
  return column;
}

void GridView::mergeCells(GridRange columns, GridRange rows) {
  if (columns.location >= columns_.size() || rows.location >= rows_.size()) return;
  // Lengths are clipped to the grid; with 3 columns, location 1 and length 5 become length 2.
  columns.length = std::min(columns.length, columns_.size() - columns.location);
  rows.length = std::min(rows.length, rows_.size() - rows.location);
  if (columns.length == 0 || rows.length == 0) return;
  auto head = cells_[rows.location][columns.location];
  // Every cell in the rectangle, including the top-left one, is given that top-left cell as its
  // head.
  for (std::size_t r = rows.location; r < rows.location + rows.length; ++r)
    for (std::size_t c = columns.location; c < columns.location + columns.length; ++c) cells_[r][c]->head_ = head;
  merges_.push_back({columns, rows});
}

namespace {
// The cell's own placement wins, then its row's or column's, then the grid's default.
GridCellPlacement chosen(GridCellPlacement first, GridCellPlacement second, GridCellPlacement fallback) {
  if (first != GridCellPlacement::inherited) return first;
  if (second != GridCellPlacement::inherited) return second;
  return fallback;
}
// Where a length `size` goes in [start, start + room) by `placement` (leading or top first).
double placed(GridCellPlacement placement, double start, double room, double& size) {
  // fill stretches the size to the room. For center with start 10, room 100 and size 40, the view
  // starts at 10 + 30 = 40. Leading, top and any other value start at `start`.
  switch (placement) {
    case GridCellPlacement::fill: size = room; return start;
    case GridCellPlacement::trailing:
    case GridCellPlacement::bottom: return start + room - size;
    case GridCellPlacement::center: return start + (room - size) / 2;
    default: return start;
  }
}
// The height a view takes in a cell `room` points wide: its own, or, when its
// content wraps, what its lines need at the width the cell leaves it.
double heightInCell(const View& view, double room) {
  const Size size = view.frame().size;
  // The measuring width is the view's own width capped by the room. Without a fitting height, the
  // frame height is used.
  return view.fittingHeight(std::min(size.width, std::max(0.0, room))).value_or(size.height);
}
}  // namespace

GridView::Metrics GridView::metrics() const {
  const std::size_t nc = columns_.size(), nr = rows_.size();
  // True for a non-head cell of a merge, or for the head of a merge larger than one cell. Views in
  // such cells do not size any single column or row.
  auto merged = [&](std::size_t c, std::size_t r) { return cells_[r][c]->headOfMergedCell() != cells_[r][c] || [&] {
    for (auto& m : merges_)
      if (m.columns.location == c && m.rows.location == r && (m.columns.length > 1 || m.rows.length > 1)) return true;
    return false;
  }(); };
  Metrics m;
  auto& [widths, heights, xs, tops, width, height] = m;
  widths.assign(nc, 0);
  heights.assign(nr, 0);
  xs.assign(nc, 0);
  tops.assign(nr, 0);
  for (std::size_t c = 0; c < nc; ++c) {
    if (columns_[c]->width) {
      widths[c] = *columns_[c]->width;
      continue;
    }
    // A column without a fixed width is as wide as its widest unmerged view.
    for (std::size_t r = 0; r < nr; ++r)
      if (auto& v = cells_[r][c]->contentView; v && !merged(c, r)) widths[c] = std::max(widths[c], v->frame().size.width);
  }
  for (std::size_t r = 0; r < nr; ++r) {
    if (rows_[r]->height) {
      heights[r] = *rows_[r]->height;
      continue;
    }
    // Heights are measured at the column widths found above, so wrapping content is sized for the
    // width it will actually get.
    for (std::size_t c = 0; c < nc; ++c)
      if (auto& v = cells_[r][c]->contentView; v && !merged(c, r))
        heights[r] = std::max(heights[r], heightInCell(*v, widths[c]));
  }
  double x = 0;
  for (std::size_t c = 0; c < nc; ++c) {
    // A hidden column gets zero width and no padding or spacing, and it shares its x with the next
    // column.
    if (columns_[c]->isHidden) {
      xs[c] = x;
      widths[c] = 0;
      continue;
    }
    x += columns_[c]->leadingPadding;
    xs[c] = x;
    // For example, with visible columns 50 and 30 wide, spacing 8 and no padding, xs are 0 and 58,
    // x ends at 96, and the width is 88.
    x += widths[c] + columns_[c]->trailingPadding + columnSpacing;
  }
  double y = 0;
  for (std::size_t r = 0; r < nr; ++r) {
    if (rows_[r]->isHidden) {
      tops[r] = y;
      heights[r] = 0;
      continue;
    }
    y += rows_[r]->topPadding;
    tops[r] = y;
    y += heights[r] + rows_[r]->bottomPadding + rowSpacing;
  }
  // Each visible column and row added one spacing too many, so one is taken off here. The max
  // keeps an empty grid at 0.
  width = std::max(0.0, x - columnSpacing);
  height = std::max(0.0, y - rowSpacing);
  return m;
}

std::optional<std::pair<double, double>> GridView::rowSpan(std::size_t row) const {
  if (row >= rows_.size()) return std::nullopt;
  const Metrics m = metrics();
  // The top is measured down from the grid's top edge, not in the view's y-up coordinates.
  return std::make_pair(m.tops[row], m.heights[row]);
}

void GridView::layoutSubtreeIfNeeded() {
  const std::size_t nc = columns_.size(), nr = rows_.size();
  const Metrics m = metrics();
  const auto& [widths, heights, xs, tops, contentWidth, contentHeight] = m;
  // A grid with no size in either dimension takes its content size. A grid with only one zero
  // dimension keeps its frame.
  if (frame().size.width <= 0 && frame().size.height <= 0) setFrameSize({contentWidth, contentHeight});
  const double gridHeight = frame().size.height;
  for (std::size_t r = 0; r < nr; ++r) {
    for (std::size_t c = 0; c < nc; ++c) {
      auto& cell = cells_[r][c];
      if (!cell->contentView || cell->headOfMergedCell() != cell) continue;
      std::size_t lastColumn = c, lastRow = r;
      // The span runs from this cell to the far edge of the merge's last column and row, so it
      // includes the spacing and padding in between.
      for (auto& m : merges_)
        if (m.columns.location == c && m.rows.location == r) {
          lastColumn = c + m.columns.length - 1;
          lastRow = r + m.rows.length - 1;
        }
      const double roomX = xs[lastColumn] + widths[lastColumn] - xs[c];
      const double roomY = tops[lastRow] + heights[lastRow] - tops[r];
      // A merged cell takes the first placement set on any of its cells.
      GridCellPlacement cellX = GridCellPlacement::inherited, cellY = GridCellPlacement::inherited;
      for (std::size_t mr = r; mr <= lastRow; ++mr)
        for (std::size_t mc = c; mc <= lastColumn; ++mc) {
          if (cellX == GridCellPlacement::inherited) cellX = cells_[mr][mc]->xPlacement;
          if (cellY == GridCellPlacement::inherited) cellY = cells_[mr][mc]->yPlacement;
        }
      // A view larger than its cell is compressed into it, as Auto Layout's
      // required cell edges win over a view's own size.
      Size size = cell->contentView->frame().size;
      size.width = std::min(size.width, std::max(0.0, roomX));
      size.height = std::min(heightInCell(*cell->contentView, roomX), std::max(0.0, roomY));
      const double left = placed(chosen(cellX, columns_[c]->xPlacement, xPlacement), xs[c], roomX, size.width);
      const double top = placed(chosen(cellY, rows_[r]->yPlacement, yPlacement), tops[r], roomY, size.height);
      // The view is hidden with the head cell's row or column. The other rows and columns of a
      // merge are not checked.
      cell->contentView->setHidden(rows_[r]->isHidden || columns_[c]->isHidden);
      // tops count down from the grid's top, but frames are y up. For a grid 100 high, a view with
      // top 10 and height 20 gets y = 70.
      cell->contentView->setFrame({{left, gridHeight - top - size.height}, size});
    }
  }
  // Only after the content views have their frames does the base layout run for the subviews.
  View::layoutSubtreeIfNeeded();
}

}  // namespace platform
