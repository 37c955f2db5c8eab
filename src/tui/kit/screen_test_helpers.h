#pragma once

// Finding a text on a rendered screen by cells, and small records, for the
// main-screen tests.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "text/basic_colors.h"
#include "text/cellgrid.h"
#include "text/contrast.h"

namespace ozmira::tui::testing_cells {

// The column where `needle` starts on `row` of the decoded screen, or -1.
inline int columnOf(const text::CellGrid& grid, int row, std::string_view needle) {
  std::string joined;
  std::vector<size_t> starts;
  for (int col = 0; col < grid.width(row); ++col) {
    starts.push_back(joined.size());
    joined += grid.at(row, col).glyph;
  }
  const size_t pos = joined.find(needle);
  if (pos == std::string::npos) return -1;
  for (int col = 0; col < grid.width(row); ++col) {
    if (starts[static_cast<size_t>(col)] == pos && !grid.at(row, col).glyph.empty()) return col;
  }
  return -1;
}

// The cell at the start of `needle` on `row`; the needle must be there.
inline const text::Cell& cellOf(const text::CellGrid& grid, int row, std::string_view needle) {
  const int col = columnOf(grid, row, needle);
  return grid.at(row, col < 0 ? 0 : col);
}

// The first row that shows `needle`, or -1.
inline int rowOf(const text::CellGrid& grid, std::string_view needle) {
  for (int row = 0; row < grid.height(); ++row) {
    if (columnOf(grid, row, needle) >= 0) return row;
  }
  return -1;
}

// The cell at the start of `needle` on the first row that shows it; the
// needle must be there.
inline const text::Cell& cellOf(const text::CellGrid& grid, std::string_view needle) {
  const int row = rowOf(grid, needle);
  return cellOf(grid, row < 0 ? 0 : row, needle);
}

// The glyphs of the cells [left, left + width) of rows [top, top + height):
// a panel's frame cut out of the screen, for golden comparisons.
inline std::vector<std::string> rectRows(const text::CellGrid& grid, int left, int top, int width, int height) {
  std::vector<std::string> rows;
  for (int row = top; row < top + height; ++row) {
    std::string line;
    for (int col = left; col < left + width; ++col) line += grid.at(row, col).glyph;
    rows.push_back(line);
  }
  return rows;
}

// How a cell's text reads on what stands behind it: the lower contrast of
// its 24-bit colours and of their reduction to 256 colours. A cell without
// a colour of its own stands on the black ground, or shows light text.
inline double leastContrast(const text::Cell& cell) {
  const text::Rgb text = text::rgbOf(cell.foreground).value_or(text::Rgb{255, 255, 255});
  const text::Rgb behind = text::rgbOf(cell.background).value_or(text::Rgb{0, 0, 0});
  const auto reduced = [](text::Rgb c) { return text::ansiValue(text::toAnsi256(c)); };
  return std::min(text::contrastRatio(text, behind), text::contrastRatio(reduced(text), reduced(behind)));
}

inline protocol::Session session(std::string id, std::string chainID, std::string title = "") {
  protocol::Session s;
  s.ID = std::move(id);
  s.ChainID = std::move(chainID);
  s.Title = std::move(title);
  return s;
}

inline protocol::Chain chain(std::string id, std::string sessionID, std::string status = "", int64_t depth = 0) {
  protocol::Chain c;
  c.ID = std::move(id);
  c.SessionID = std::move(sessionID);
  c.Status = std::move(status);
  c.Depth = depth;
  return c;
}

inline protocol::Node node(std::string id, std::string chainID) {
  protocol::Node n;
  n.ID = std::move(id);
  n.ChainID = std::move(chainID);
  return n;
}

}  // namespace ozmira::tui::testing_cells
