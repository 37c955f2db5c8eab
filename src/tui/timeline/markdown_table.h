#pragma once

// Markdown tables: a header row, a separator row that sets each column's
// alignment, and body rows, drawn as columns with rules between them.
//
// A table is measured once, row by row without keeping its rows (a table
// may hold millions of cells), and then drawn row by row: a row's line
// depends only on the row and the table's measure, so a table can be drawn
// in parts.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"
#include "text/style.h"

namespace ozmira::tui {

// Non-empty, starts with "|" and holds at least two.
bool isMarkdownTableRow(std::string_view s);

// The cells of a row, trimmed: one leading and one trailing "|" dropped,
// "\|" read as a plain "|". Always at least one cell; at most `limit`, the
// first ones.
std::vector<std::string> splitMarkdownTableRow(std::string_view s, std::size_t limit = std::string_view::npos);

// A row whose every cell is made of ":" and "-" only, with a "-".
bool isMarkdownTableSeparator(std::string_view s);

struct markdownTable {
  std::vector<std::string> header;
  std::vector<text::Align> alignments;  // one per separator cell
  std::vector<int> widest;              // each column's widest cell, at least 1; one per column
  std::size_t next = 0;                 // the first line after the table
};

// The table of a header row and a separator row (":-:" is centred, "-:"
// right-aligned, anything else left-aligned), before any body row.
markdownTable startMarkdownTable(std::string_view header, std::string_view separator);
// Counts a body row in the table's measure.
void measureMarkdownTableRow(markdownTable& table, std::string_view row);

// The table whose header is lines[i] and separator lines[i + 1]; the body
// rows run to the first line that is no table row.
markdownTable collectMarkdownTable(const std::vector<std::string_view>& lines, std::size_t i);
// collectMarkdownTable's `next`, without measuring the rows.
std::size_t markdownTableEnd(const std::vector<std::string_view>& lines, std::size_t i);

// The widths of columns whose widest cells are `widest` at width w: the
// widest shrunk a cell at a time (the first of them when several are)
// until the rule line fits in w or the widest is down to 4.
std::vector<int> markdownColumnWidths(std::vector<int> widest, int w);

// A table's lines at width w: the header in bold text colour, a rule, the
// rows in the body colour, in the columns of markdownColumnWidths; cells
// that do not fit their column are cut with "...". Every line is finally
// cut to w with "...".
class markdownTableLayout {
 public:
  markdownTableLayout(const markdownTable& table, int w, text::Color bodyColor);

  // The header and the rule under it.
  void appendHead(std::vector<std::string>& out) const;
  // The line of a body row.
  void appendRow(std::string_view row, std::vector<std::string>& out) const;

 private:
  std::string drawRow(const std::vector<std::string>& cells, const text::Style& style) const;

  const markdownTable& table_;
  int w_;
  std::vector<int> widths_;
  std::size_t columns_ = 0;  // those drawn: up to the first that ends past w
  text::Style body_;
  std::string separator_;
};

// The whole table's lines.
std::vector<std::string> renderMarkdownTable(const std::vector<std::string_view>& lines, std::size_t i, int w,
                                             text::Color bodyColor);

}  // namespace ozmira::tui
