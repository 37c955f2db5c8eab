#pragma once

// Reading a table's rows as fast as they can be read: a table may hold a
// million rows, all measured before its first row is drawn. A line of
// plain bytes is read 64 bytes at a time, for where it ends, its "|"s and
// the cells between them, each as wide as it is long.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace ozmira::tui {

struct plainTableLine {
  std::size_t end;  // its line break, or the end of the text
  bool row;         // isMarkdownTableRow of it trimmed
};

// The line of `text` at byte `start` when it is plain (printable ASCII that
// starts no inline span and escapes nothing), a row's cells measured into
// each column's widest cell (a new column starting at 1) as the table
// measure does; nothing for any other line, `widest` left as it was.
std::optional<plainTableLine> readPlainTableLine(std::string_view text, std::size_t start, std::vector<int>& widest);

// Measures a row as readPlainTableLine does; false, measuring nothing, when
// it is no plain row.
bool measurePlainTableRow(std::vector<int>& widest, std::string_view row);

}  // namespace ozmira::tui
