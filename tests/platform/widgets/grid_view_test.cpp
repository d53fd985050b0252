/*
 * Builds a four-column grid of two rows and checks merged cells, including a merge range clipped
 * to the grid's columns. It also checks how inserting and removing rows shift cells and merges and
 * detach the removed row's views.
 */
#include <gtest/gtest.h>

#include "platform/widgets/grid_view.h"
#include "platform/widgets/text_field.h"
#include "support/recorded.h"
#include "views_fixture.h"

using namespace platform;
using orvane_test::Views;

namespace {

TEST_F(Views, GridRowsColumnsAndMergedCells) {
  auto label = TextField::labelWithString("Label");
  auto control = std::make_shared<View>();
  auto inner = GridView::withViews({{std::make_shared<View>()}});
  auto grid = std::make_shared<GridView>(4, 0);
  grid->addRow({label, control});
  grid->addRow({nullptr, inner});
  // Ranges read as location then length, and cells as column then row: this merges columns 1 and 2
  // of row 0, so cell (2,0) reports (1,0) as its head.
  grid->mergeCells({1, 2}, {0, 1});
  grid->mergeCells({0, 10}, {1, 1});  // clipped to the four columns
  grid->column(0)->xPlacement = GridCellPlacement::trailing;
  grid->row(1)->topPadding = 4;
  EXPECT_EQ(grid->numberOfColumns(), 4u);
  EXPECT_EQ(grid->numberOfRows(), 2u);
  EXPECT_EQ(grid->cell(2, 0)->headOfMergedCell(), grid->cell(1, 0));
  EXPECT_EQ(grid->cell(3, 0)->headOfMergedCell(), grid->cell(3, 0));
  EXPECT_EQ(grid->cell(3, 1)->headOfMergedCell(), grid->cell(0, 1));
  EXPECT_EQ(orvane_test::lastRecorded(grid->merges(), "the grid merges").columns, (GridRange{0, 4}));
  EXPECT_EQ(grid->cellFor(inner)->column, 1u);
  EXPECT_EQ(inner->superview(), grid);
  // Inserting at row 0 pushes every row down one; both the cells and the recorded merges must
  // follow.
  grid->insertRow(0, {std::make_shared<View>()});
  EXPECT_EQ(grid->cellFor(label)->row, 1u);
  EXPECT_EQ(grid->merges().front().rows, (GridRange{1, 1}));
  // Row 1 now holds the label and the first merge, so removing it drops that merge and detaches
  // the label, leaving only the row-2 merge.
  grid->removeRow(1);
  EXPECT_EQ(label->superview(), nullptr);
  EXPECT_EQ(grid->merges().size(), 1u);
}

}  // namespace
