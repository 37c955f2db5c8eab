/*
 * Plays rendered text into rows of cells, one cell per terminal column, and reads them back with
 * bounds checks. decodeCells() takes the text segment by segment: escapes change the running
 * attributes, line ends open a row, and anything with a width becomes a cell that copies those
 * attributes.
 */
#include "text/cellgrid.h"

#include "text/escape.h"
#include "text/segment.h"

namespace ozmira::text {

namespace {

const Cell& blankCell() {
  // Static, because at() returns a reference that must outlive the call.
  static const Cell blank = [] {
    Cell c;
    c.glyph = " ";
    return c;
  }();
  return blank;
}

}  // namespace

int CellGrid::width(int row) const {
  return row >= 0 && row < height() ? static_cast<int>(rows_[static_cast<std::size_t>(row)].size()) : 0;
}

const Cell& CellGrid::at(int row, int column) const {
  if (row < 0 || row >= height() || column < 0 || column >= width(row)) return blankCell();
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::string CellGrid::text(int row) const {
  std::string out;
  if (row < 0 || row >= height()) return out;
  for (const Cell& cell : rows_[static_cast<std::size_t>(row)]) out.append(cell.glyph);
  return out;
}

std::string CellGrid::text() const {
  std::string out;
  for (int row = 0; row < height(); ++row) {
    if (row > 0) out.push_back('\n');
    out.append(text(row));
  }
  return out;
}

CellGrid decodeCells(std::string_view rendered) {
  // Starts with one row, so empty text has height 1 and a final '\n' leaves an empty last row.
  std::vector<std::vector<Cell>> rows(1);
  SgrAttributes attributes;
  Segmenter segments(rendered);
  Segment segment;
  while (segments.next(segment)) {
    if (segment.escape) {
      if (const auto params = sgrParameters(segment.bytes)) applySgr(*params, attributes);
      continue;
    }
    // Looks at the last byte so that "\r\n" in one segment also ends the row.
    if (segment.bytes.back() == '\n') {
      rows.emplace_back();
      continue;
    }
    std::vector<Cell>& row = rows.back();
    if (segment.width == 0) {
      const auto first = static_cast<unsigned char>(segment.bytes.front());
      if (first < 0x20 || first == 0x7F || row.empty()) continue;  // controls draw nothing
      // After "日" the row ends in its empty right half, so a mark goes one cell further back.
      Cell& owner = row.back().glyph.empty() && row.size() >= 2 ? row[row.size() - 2] : row.back();
      owner.glyph.append(segment.bytes);
      continue;
    }
    Cell cell;
    // Assigns the attribute part of the cell only.
    static_cast<SgrAttributes&>(cell) = attributes;
    cell.glyph = std::string(segment.bytes);
    row.push_back(cell);
    // The right half keeps the attributes, and column numbers stay equal to cell indexes.
    if (segment.width == 2) {
      cell.glyph.clear();
      row.push_back(cell);
    }
  }
  return CellGrid(std::move(rows));
}

}  // namespace ozmira::text
