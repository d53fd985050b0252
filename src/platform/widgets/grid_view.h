// AppKit grid-view stand-in (NSGridView, NSGridColumn, NSGridRow, NSGridCell):
// rows and columns of cells, each cell holding a view (or none); columns with
// width, placement and paddings; rows with height, placement and paddings;
// cells with their own placement; merged ranges of cells. Grids nest: a cell's
// view may be a grid. The cells' views are the grid's subviews.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/widgets/view.h"

namespace platform {

class GridView;

enum class GridCellPlacement { inherited, none, leading, top, trailing, bottom, center, fill };
enum class GridRowAlignment { inherited, none, firstBaseline, lastBaseline };

// A range of rows or columns: `location` and `length`.
struct GridRange {
  std::size_t location = 0;
  std::size_t length = 0;
  bool operator==(const GridRange&) const = default;
};

class GridColumn : public Object {
 public:
  std::string kind() const override { return "gridColumn"; }
  std::optional<double> width;  // none: as wide as its widest view
  GridCellPlacement xPlacement = GridCellPlacement::inherited;
  double leadingPadding = 0;
  double trailingPadding = 0;
  bool isHidden = false;
};

class GridRow : public Object {
 public:
  std::string kind() const override { return "gridRow"; }
  std::optional<double> height;  // none: as high as its highest view
  GridCellPlacement yPlacement = GridCellPlacement::inherited;
  GridRowAlignment rowAlignment = GridRowAlignment::inherited;
  double topPadding = 0;
  double bottomPadding = 0;
  bool isHidden = false;
};

class GridCell : public Object {
 public:
  std::string kind() const override { return "gridCell"; }
  std::shared_ptr<View> contentView;
  GridCellPlacement xPlacement = GridCellPlacement::inherited;
  GridCellPlacement yPlacement = GridCellPlacement::inherited;
  GridRowAlignment rowAlignment = GridRowAlignment::inherited;
  // The first cell of the merged range this cell is part of (itself when not merged).
  std::shared_ptr<GridCell> headOfMergedCell() const { return head_.lock(); }
  std::size_t column = 0, row = 0;

 private:
  friend class GridView;
  std::weak_ptr<GridCell> head_;
};

class GridView : public View {
 public:
  GridView(std::size_t columns = 0, std::size_t rows = 0);
  std::string kind() const override { return "gridView"; }

  // gridViewWithViews: one row per list, as many columns as the longest row; null leaves a cell empty.
  static std::shared_ptr<GridView> withViews(const std::vector<std::vector<std::shared_ptr<View>>>& rows);

  double rowSpacing = 6;
  double columnSpacing = 6;
  GridCellPlacement xPlacement = GridCellPlacement::leading;
  GridCellPlacement yPlacement = GridCellPlacement::center;
  GridRowAlignment rowAlignment = GridRowAlignment::none;

  std::size_t numberOfRows() const { return rows_.size(); }
  std::size_t numberOfColumns() const { return columns_.size(); }
  std::shared_ptr<GridRow> row(std::size_t index) const { return index < rows_.size() ? rows_[index] : nullptr; }
  std::shared_ptr<GridColumn> column(std::size_t index) const {
    return index < columns_.size() ? columns_[index] : nullptr;
  }
  std::shared_ptr<GridCell> cell(std::size_t column, std::size_t row) const;
  // The cell holding `view` (null when none).
  std::shared_ptr<GridCell> cellFor(const std::shared_ptr<View>& view) const;

  // Adds a row of these views (more views than columns add columns).
  std::shared_ptr<GridRow> addRow(const std::vector<std::shared_ptr<View>>& views);
  std::shared_ptr<GridRow> insertRow(std::size_t index, const std::vector<std::shared_ptr<View>>& views);
  void removeRow(std::size_t index);
  std::shared_ptr<GridColumn> addColumn(const std::vector<std::shared_ptr<View>>& views);

  // Merges the cells of the ranges into one, headed by the first; ranges
  // beyond the grid are clipped.
  void mergeCells(GridRange columns, GridRange rows);
  struct Merge {
    GridRange columns, rows;
  };
  const std::vector<Merge>& merges() const { return merges_; }

  // Places the cells' views: columns as wide as set (else their widest
  // view), rows as high as set (else their highest view), with paddings and
  // spacings, from the top left; a merged cell spans its range. Each view is
  // placed in its cell by the cell's placement (a merged cell's: the first
  // set on any of its cells), else its column's (x) or row's (y), else the
  // grid's; fill stretches it, and a view larger than its cell is
  // compressed into it. A view whose content wraps (a wrapping label) is as
  // high as its lines at the width its cell leaves it. A grid without a size
  // takes the size of its cells.
  void layoutSubtreeIfNeeded() override;

  // Where layout puts the row: its top, measured down from the grid's top,
  // and its height; none for a row the grid does not have.
  std::optional<std::pair<double, double>> rowSpan(std::size_t row) const;

 private:
  // The columns' widths and left edges, the rows' heights and tops (from the
  // grid's top) and the size of all cells with their spacings.
  struct Metrics {
    std::vector<double> widths, heights, xs, tops;
    double width = 0, height = 0;
  };
  Metrics metrics() const;
  void setCellView(const std::shared_ptr<GridCell>& cell, const std::shared_ptr<View>& view);
  std::vector<std::shared_ptr<GridColumn>> columns_;
  std::vector<std::shared_ptr<GridRow>> rows_;
  std::vector<std::vector<std::shared_ptr<GridCell>>> cells_;  // [row][column]
  std::vector<Merge> merges_;
};

}  // namespace platform
