/*
 * Draws a markdown table as terminal lines in two passes over its source rows. The first splits
 * the header and separator, then widens a running list of column widths by each body row, keeping
 * no body cells. The layout shrinks those widths to the space at hand, and the second pass splits
 * each row again and draws it. All rows are measured before the first is drawn, since a late row
 * may widen a column.
 */
#include "tui/timeline/markdown_table.h"

#include <algorithm>
#include <array>

#include "base/format.h"
#include "text/escape.h"
#include "text/repeat.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_inline.h"
#include "tui/timeline/markdown_table_scan.h"

namespace ozmira::tui {
namespace {

// Measured as drawn: the markup is rendered first and the styling sequences taken out, so neither
// counts towards the column.
int cellWidth(std::string_view cell) { return text::stringWidth(text::strip(renderInlineMarkdown(cell))); }

// Printable ASCII that starts no inline span: a cell of only these is as
// wide as it is long, and measuring most cells needs no render.
constexpr std::array<bool, 256> kPlainBytes = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7f; ++c) plain[static_cast<std::size_t>(c)] = true;
  // A link needs "](", so "]" stands for it and a lone "[" stays plain. A single "_" or ":" starts
  // no span either, but only costs a render here.
  for (const unsigned char c : std::string_view("`]:*_~")) plain[c] = false;
  return plain;
}();

// An empty or blank cell gives 0; callers keep the column's minimum of 1 by taking the larger
// width.
int trimmedCellWidth(std::string_view cell) {
  cell = base::trimSpace(cell);
  const bool plain =
      std::all_of(cell.begin(), cell.end(), [](char c) { return kPlainBytes[static_cast<unsigned char>(c)]; });
  return plain ? static_cast<int>(cell.size()) : cellWidth(cell);
}

// The row without its outer blanks and one "|" at each end.
std::string_view rowInside(std::string_view s) {
  s = base::trimSpace(s);
  if (s.starts_with('|')) s.remove_prefix(1);
  if (s.ends_with('|')) s.remove_suffix(1);
  return s;
}

bool escapedBarAt(std::string_view s, std::size_t i) { return s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '|'; }

// A cell's text with each "\|" read as "|", trimmed.
std::string unescapedCell(std::string_view cell) {
  std::string out;
  out.reserve(cell.size());
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (escapedBarAt(cell, i)) ++i;
    out.push_back(cell[i]);
  }
  return std::string(base::trimSpace(out));
}

// Calls `cell` with each cell of a row in place, and whether it holds
// "\|", until it returns false: cells are cut at each "|" that is not
// escaped, within the row's outer "|"s.
template <typename Cell>
void eachRowCell(std::string_view row, Cell cell) {
  const std::string_view s = rowInside(row);
  std::size_t start = 0;
  bool escaped = false;
  // The step past the end closes the last cell, so an empty row still yields one empty cell. For
  // "|a\|b|c|" the cells are "a\|b", escaped, and "c", not escaped.
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && escapedBarAt(s, i)) {
      escaped = true;
      ++i;
      continue;
    }
    if (i < s.size() && s[i] != '|') continue;
    if (!cell(s.substr(start, i - start), escaped)) return;
    start = i + 1;
    escaped = false;
  }
}

}  // namespace

// Shrunk a level at a time rather than a cell: a table may have a thousand
// columns.
std::vector<int> markdownColumnWidths(std::vector<int> widths, int w) {
  // The head's rule is the widest line: one cell at each end and three between columns, so the
  // widths may sum to w - 3n + 1. Three columns at w 40 leave 32, and 32 + 6 + 2 is 40.
  const long long room = w - 3 * static_cast<long long>(widths.size()) + 1;
  long long sum = 0;
  for (int width : widths) sum += width;
  while (sum > room) {
    const int top = *std::max_element(widths.begin(), widths.end());
    // No column is shrunk below 4 cells, so with many columns the sum can stay above the room;
    // drawing then cuts the line at w.
    if (top <= 4) break;
    int below = 4;
    long long atTop = 0;
    for (int width : widths) {
      if (width == top) ++atTop;
      else below = std::max(below, width);
    }
    const long long excess = sum - room;
    // Lowering the widest columns to the next width is not yet too much, so they join that level
    // and the loop looks again.
    if (atTop * (top - below) <= excess) {
      std::replace(widths.begin(), widths.end(), top, below);
      sum -= atTop * (top - below);
      continue;
    }
    // Every round takes one cell from each of them, the first ones first.
    const int level = top - static_cast<int>(excess / atTop);
    long long firstLower = excess % atTop;
    for (int& width : widths) {
      if (width != top) continue;
      width = level - (firstLower > 0 ? 1 : 0);
      --firstLower;
    }
    break;
  }
  return widths;
}

namespace {

// Expects a trimmed cell, as the split gives it; a blank after the last colon would hide it.
text::Align alignmentOf(std::string_view cell) {
  if (cell.starts_with(':') && cell.ends_with(':')) return text::Align::Center;
  if (cell.ends_with(':')) return text::Align::Right;
  return text::Align::Left;
}

}  // namespace

bool isMarkdownTableRow(std::string_view s) {
  return !s.empty() && s.front() == '|' && s.find('|', 1) != std::string_view::npos;
}

// The limit is checked after a cell is added, so at least one cell is always returned.
std::vector<std::string> splitMarkdownTableRow(std::string_view s, std::size_t limit) {
  std::vector<std::string> cells;
  eachRowCell(s, [&](std::string_view cell, bool) {
    cells.push_back(unescapedCell(cell));
    return cells.size() < limit;
  });
  return cells;
}

bool isMarkdownTableSeparator(std::string_view s) {
  if (!isMarkdownTableRow(s)) return false;
  for (const std::string& cell : splitMarkdownTableRow(s)) {
    if (cell.empty() || cell.find_first_not_of(":-") != std::string::npos ||
        cell.find('-') == std::string::npos) {
      return false;
    }
  }
  return true;
}

// Takes the header to be at i and the separator at i + 1, neither checked here; the result is one
// past the last body row.
std::size_t markdownTableEnd(const std::vector<std::string_view>& lines, std::size_t i) {
  std::size_t next = i + 2;
  while (next < lines.size() && isMarkdownTableRow(base::trimSpace(lines[next]))) ++next;
  return next;
}

markdownTable startMarkdownTable(std::string_view header, std::string_view separator) {
  markdownTable table;
  table.header = splitMarkdownTableRow(header);
  for (const std::string& cell : splitMarkdownTableRow(separator)) table.alignments.push_back(alignmentOf(cell));
  for (const std::string& cell : table.header) table.widest.push_back(std::max(cellWidth(cell), 1));
  return table;
}

// Only a cell holding "\|" is copied to be measured.
void measureMarkdownTableRow(markdownTable& table, std::string_view row) {
  if (measurePlainTableRow(table.widest, row)) return;
  std::size_t j = 0;
  eachRowCell(row, [&](std::string_view cell, bool escaped) {
    const int width = escaped ? cellWidth(unescapedCell(cell)) : trimmedCellWidth(cell);
    // A row longer than the header adds columns, which the header then draws as blank cells.
    if (j == table.widest.size()) table.widest.push_back(1);
    table.widest[j] = std::max(table.widest[j], width);
    ++j;
    return true;
  });
}

markdownTable collectMarkdownTable(const std::vector<std::string_view>& lines, std::size_t i) {
  markdownTable table = startMarkdownTable(lines[i], lines[i + 1]);
  table.next = markdownTableEnd(lines, i);
  for (std::size_t row = i + 2; row < table.next; ++row) measureMarkdownTableRow(table, lines[row]);
  return table;
}

markdownTableLayout::markdownTableLayout(const markdownTable& table, int w, text::Color bodyColor)
    : table_(table),
      w_(w),
      widths_(markdownColumnWidths(table.widest, w)),
      body_(text::Style().foreground(bodyColor)),
      separator_(text::Style().foreground(colorBorder).render(" │ ")) {
  // Counts the leading blank, then columns until the line passes w. The column crossing the edge
  // is included, so that truncation still has something to cut and marks it. With widths of 4 and
  // w 20, drawn goes 5, 12, 19, 26: four columns.
  for (long long drawn = 1; columns_ < widths_.size() && drawn <= w; ++columns_) {
    drawn += (columns_ > 0 ? 3 : 0) + widths_[columns_];
  }
}

// Every cell is exactly its column's width and closes its own style, so the
// columns past those drawn would be cut away by the line's truncation to w
// and change nothing drawn.
std::string markdownTableLayout::drawRow(const std::vector<std::string>& cells, const text::Style& style) const {
  std::string line = " ";
  for (std::size_t j = 0; j < columns_; ++j) {
    if (j > 0) line += separator_;
    const std::string markdown = j < cells.size() ? cells[j] : std::string();
    const std::string cell = text::truncate(style.render(renderInlineMarkdown(markdown)), widths_[j], "...");
    const int pad = std::max(widths_[j] - text::stringWidth(cell), 0);
    const text::Align align = j < table_.alignments.size() ? table_.alignments[j] : text::Align::Left;
    // An odd blank in a centred cell goes to the right: a pad of 5 is 2 before and 3 after.
    const int before = align == text::Align::Right ? pad : (align == text::Align::Center ? pad / 2 : 0);
    line += std::string(static_cast<std::size_t>(before), ' ') + cell +
            std::string(static_cast<std::size_t>(pad - before), ' ');
  }
  return text::truncate(line, w_, "...");
}

void markdownTableLayout::appendHead(std::vector<std::string>& out) const {
  out.push_back(drawRow(table_.header, text::Style().bold(true).foreground(colorText)));
  std::string rule = "─";
  // Each joint is as wide as the rows' separator and the first dash matches their leading blank,
  // which keeps the crossings under the bars.
  for (std::size_t j = 0; j < columns_; ++j) rule += (j > 0 ? "─┼─" : "") + text::repeat("─", widths_[j]);
  out.push_back(text::truncate(text::Style().foreground(colorBorder).render(rule + "─"), w_, "..."));
}

void markdownTableLayout::appendRow(std::string_view row, std::vector<std::string>& out) const {
  // Splitting stops at the last drawn column, so a very wide row costs no more than what is seen
  // of it.
  out.push_back(drawRow(splitMarkdownTableRow(row, columns_), body_));
}

std::vector<std::string> renderMarkdownTable(const std::vector<std::string_view>& lines, std::size_t i, int w,
                                             text::Color bodyColor) {
  const markdownTable table = collectMarkdownTable(lines, i);
  const markdownTableLayout layout(table, w, bodyColor);
  std::vector<std::string> out;
  // Body rows start two lines after i, and the header and rule make up those two, so this is the
  // exact line count.
  out.reserve(table.next - i);
  layout.appendHead(out);
  for (std::size_t row = i + 2; row < table.next; ++row) layout.appendRow(lines[row], out);
  return out;
}

}  // namespace ozmira::tui
