#include "platform/widgets/grid_view.h"

#include <algorithm>

namespace platform {

GridView::GridView(std::size_t columns, std::size_t rows) {
  for (std::size_t c = 0; c < columns; ++c) columns_.push_back(std::make_shared<GridColumn>());
  for (std::size_t r = 0; r < rows; ++r) insertRow(rows_.size(), {});
}

std::shared_ptr<GridView> GridView::withViews(const std::vector<std::vector<std::shared_ptr<View>>>& rows) {
  auto g = std::make_shared<GridView>();
  for (auto& r : rows) g->addRow(r);
  return g;
}

std::shared_ptr<GridCell> GridView::cell(std::size_t column, std::size_t row) const {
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
  if (cell->contentView) cell->contentView->removeFromSuperview();
  cell->contentView = view;
  if (view) addSubview(view);
}

std::shared_ptr<GridRow> GridView::addRow(const std::vector<std::shared_ptr<View>>& views) {
  return insertRow(rows_.size(), views);
}

std::shared_ptr<GridRow> GridView::insertRow(std::size_t index, const std::vector<std::shared_ptr<View>>& views) {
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
  for (std::size_t r = 0; r < cells_.size(); ++r)
    for (std::size_t c = 0; c < cells_[r].size(); ++c) cells_[r][c]->row = r, cells_[r][c]->column = c;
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
  columns.length = std::min(columns.length, columns_.size() - columns.location);
  rows.length = std::min(rows.length, rows_.size() - rows.location);
  if (columns.length == 0 || rows.length == 0) return;
  auto head = cells_[rows.location][columns.location];
  for (std::size_t r = rows.location; r < rows.location + rows.length; ++r)
    for (std::size_t c = columns.location; c < columns.location + columns.length; ++c) cells_[r][c]->head_ = head;
  merges_.push_back({columns, rows});
}

}  // namespace platform
