#pragma once

// Reading a table's rows as fast as they can be read: a table may hold a
// million rows, all measured before its first row is drawn. A line of
// plain bytes is read 64 bytes at a time, for where it ends, its "|"s and
// the cells between them, each as wide as it is long; each 64 bytes of the
// text are looked at once however many short rows they hold.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ozmira::tui {

struct plainTableLine {
  std::size_t end;  // its line break, or the end of the text
  bool row;         // isMarkdownTableRow of it trimmed
};

// Of 64 bytes: the line breaks, the "|"s, the bytes that are neither "|"
// nor a blank, and those no plain line holds; byte k is bit k.
struct plainTableBlock {
  uint64_t breaks = 0;
  uint64_t bars = 0;
  uint64_t filled = 0;
  uint64_t unplain = 0;
};

class plainTableReader {
 public:
  explicit plainTableReader(std::string_view text) : text_(text) {}

  // The line at byte `start` when it is plain (printable ASCII that starts
  // no inline span and escapes nothing), a row's cells measured into each
  // column's widest cell (a new column starting at 1) as the table measure
  // does; nothing for any other line, `widest` left as it was.
  std::optional<plainTableLine> read(std::size_t start, std::vector<int>& widest);

 private:
  const plainTableBlock& blockAt(std::size_t base);
  // read of a line whose bytes are `inLine` of `bits`, ending at `end`.
  static std::optional<plainTableLine> readWithin(const plainTableBlock& bits, uint64_t inLine, std::size_t end,
                                                  std::vector<int>& widest);

  std::string_view text_;
  std::size_t cachedBase_ = std::string_view::npos;
  plainTableBlock cached_;
  std::vector<int> stretches_;  // the widths between "|"s of the line read
};

// Measures a row as plainTableReader does; false, measuring nothing, when
// it is no plain row.
bool measurePlainTableRow(std::vector<int>& widest, std::string_view row);

}  // namespace ozmira::tui
