#pragma once

// Decodes rendered text into the grid of cells a terminal would show, so
// tests can check glyphs, colours and attributes instead of escape bytes:
//
//   CellGrid grid = decodeCells(Style().bold(true).render("hi"));
//   EXPECT_EQ(grid.text(0), "hi");
//   EXPECT_TRUE(grid.at(0, 1).bold);
//
// Rows split at '\n'; SGR state carries from one row to the next as on a
// terminal; other escape sequences are skipped. A wide cluster fills its
// cell and the next one, which has an empty glyph; a zero-width cluster
// joins the glyph of the cell before it; control characters draw nothing.

#include <string>
#include <string_view>
#include <vector>

#include "text/sgr.h"

namespace ozmira::text {

struct Cell : SgrAttributes {
  std::string glyph;  // one grapheme cluster; "" for the right half of a wide one
};

class CellGrid {
 public:
  explicit CellGrid(std::vector<std::vector<Cell>> rows) : rows_(std::move(rows)) {}

  int height() const { return static_cast<int>(rows_.size()); }
  int width(int row) const;
  // The cell at (row, column); a blank default cell outside the grid.
  const Cell& at(int row, int column) const;
  // The glyphs of a row, or of every row joined with '\n'.
  std::string text(int row) const;
  std::string text() const;
  const std::vector<std::vector<Cell>>& rows() const { return rows_; }

 private:
  std::vector<std::vector<Cell>> rows_;
};

CellGrid decodeCells(std::string_view rendered);

}  // namespace ozmira::text
