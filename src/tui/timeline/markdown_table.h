#pragma once

// Markdown tables: a header row, a separator row that sets each column's
// alignment, and body rows, drawn as columns with rules between them.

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
// "\|" read as a plain "|". Always at least one cell.
std::vector<std::string> splitMarkdownTableRow(std::string_view s);

// A row whose every cell is made of ":" and "-" only, with a "-".
bool isMarkdownTableSeparator(std::string_view s);

struct markdownTable {
  std::vector<std::string> header;
  std::vector<text::Align> alignments;  // one per separator cell
  std::vector<std::vector<std::string>> rows;
  std::size_t next = 0;  // the first line after the table
};

// The table whose header is lines[i] and separator lines[i + 1]: ":-:" is
// centred, "-:" right-aligned, anything else left-aligned; the body rows
// run to the first line that is no table row.
markdownTable collectMarkdownTable(const std::vector<std::string_view>& lines, std::size_t i);
// collectMarkdownTable's `next`, without splitting the rows.
std::size_t markdownTableEnd(const std::vector<std::string_view>& lines, std::size_t i);

// The table's lines at width w: the header in bold text colour, a rule,
// the rows in the body colour. Columns are as wide as their widest cell,
// the widest shrunk a cell at a time (to no less than 4) until the rule
// fits in w; cells that do not fit their column are cut with "...". Every
// line is finally cut to w with "...". No lines for a table of no columns.
std::vector<std::string> renderMarkdownTable(const std::vector<std::string>& header,
                                             const std::vector<text::Align>& alignments,
                                             const std::vector<std::vector<std::string>>& rows, int w,
                                             text::Color bodyColor);

}  // namespace ozmira::tui
