#pragma once

// Reading a table's rows as fast as they can be read: a table may hold a
// million rows, all measured before its first row is drawn. A line of
// plain bytes is read 64 bytes at a time, for where it ends, its "|"s and
// the cells between them, each as wide as it is long; read row after row,
// each 64 bytes of the text are looked at once however many rows they hold.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ozmira::tui {

// Of 64 bytes: the line breaks, the "|"s, the bytes that are neither "|"
// nor a blank, and those no plain line holds; byte k is bit k.
struct plainTableBlock {
  uint64_t breaks = 0;
  uint64_t bars = 0;
  uint64_t filled = 0;
  uint64_t unplain = 0;
};

// The block of the 64 bytes at p, lane by lane as any processor can.
plainTableBlock portableTableBlock(const char* p);
// The same, as the readers find it: in one pass where the processor has
// compares that wide.
plainTableBlock tableBlock(const char* p);

class plainTableReader {
 public:
  explicit plainTableReader(std::string_view text) : text_(text) {}

  // Reads on from byte `start`, a line's, while the lines are plain
  // (printable ASCII that starts no inline span and escapes nothing) and
  // rows (isMarkdownTableRow of them trimmed), at most `most` of them: each
  // one's end (its line break, or the end of the text) is appended to
  // `ends`, its cells measured into each column's widest cell (a new column
  // starting at 1) as the table measure does. A long table is so read with
  // no call per row; the line it stops at, if any, is left to the general
  // measure, and `widest` holds nothing of it.
  void readRows(std::size_t start, std::vector<int>& widest, std::vector<std::size_t>& ends, std::size_t most);

 private:
  plainTableBlock blockAt(std::size_t base) const;

  std::string_view text_;
  // The widths between "|"s of the line being read, kept apart until the
  // whole line is known to be plain; a stretch of blanks only is 0 wide.
  std::vector<int> stretches_;
  // Measures the line whose stretches were read when it is a row: whether
  // it was.
  bool measureStretches(std::vector<int>& widest) const;
};

// Measures a row as plainTableReader does; false, measuring nothing, when
// it is no plain row.
bool measurePlainTableRow(std::vector<int>& widest, std::string_view row);

}  // namespace ozmira::tui
