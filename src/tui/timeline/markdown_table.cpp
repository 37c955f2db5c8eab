#include "tui/timeline/markdown_table.h"

#include <algorithm>

#include "base/format.h"
#include "text/escape.h"
#include "text/repeat.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/timeline/markdown_inline.h"

namespace ozmira::tui {
namespace {

int cellWidth(std::string_view cell) { return text::stringWidth(text::strip(renderInlineMarkdown(cell))); }

// The column widths: each column's widest cell, then the widest column
// shrunk until the rule line fits in w or the widest is down to 4.
std::vector<int> columnWidths(const std::vector<std::string>& header,
                              const std::vector<std::vector<std::string>>& rows, std::size_t cols, int w) {
  std::vector<int> widths(cols, 1);
  const auto measure = [&widths](const std::vector<std::string>& row) {
    for (std::size_t j = 0; j < row.size(); ++j) widths[j] = std::max(widths[j], cellWidth(row[j]));
  };
  measure(header);
  for (const auto& row : rows) measure(row);
  const int room = w - 3 * static_cast<int>(cols) + 1;
  int sum = 0;
  for (int width : widths) sum += width;
  while (sum > room) {
    const auto widest = std::max_element(widths.begin(), widths.end());
    if (*widest <= 4) break;
    --*widest;
    --sum;
  }
  return widths;
}

// The columns a line draws: those up to the first that ends past w. Every
// cell is exactly its column's width and closes its own style, so what lies
// past it is cut away by the line's truncation to w and changes nothing
// drawn.
std::size_t columnsDrawn(const std::vector<int>& widths, int w) {
  std::size_t j = 0;
  for (long long drawn = 1; j < widths.size() && drawn <= w; ++j) drawn += (j > 0 ? 3 : 0) + widths[j];
  return j;
}

std::string drawRow(const std::vector<std::string>& row, const std::vector<int>& widths,
                    const std::vector<text::Align>& alignments, const text::Style& style, std::size_t columns,
                    const std::string& separator) {
  std::string line = " ";
  for (std::size_t j = 0; j < columns; ++j) {
    if (j > 0) line += separator;
    const std::string markdown = j < row.size() ? row[j] : std::string();
    const std::string cell = text::truncate(style.render(renderInlineMarkdown(markdown)), widths[j], "...");
    const int pad = std::max(widths[j] - text::stringWidth(cell), 0);
    const text::Align align = j < alignments.size() ? alignments[j] : text::Align::Left;
    const int before = align == text::Align::Right ? pad : (align == text::Align::Center ? pad / 2 : 0);
    line += std::string(static_cast<std::size_t>(before), ' ') + cell +
            std::string(static_cast<std::size_t>(pad - before), ' ');
  }
  return line;
}

text::Align alignmentOf(std::string_view cell) {
  if (cell.starts_with(':') && cell.ends_with(':')) return text::Align::Center;
  if (cell.ends_with(':')) return text::Align::Right;
  return text::Align::Left;
}

}  // namespace

bool isMarkdownTableRow(std::string_view s) {
  return !s.empty() && s.front() == '|' && std::count(s.begin(), s.end(), '|') >= 2;
}

std::vector<std::string> splitMarkdownTableRow(std::string_view s) {
  s = base::trimSpace(s);
  if (s.starts_with('|')) s.remove_prefix(1);
  if (s.ends_with('|')) s.remove_suffix(1);
  std::vector<std::string> cells(1);
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '|') {
      cells.back().push_back('|');
      ++i;
    } else if (s[i] == '|') {
      cells.emplace_back();
    } else {
      cells.back().push_back(s[i]);
    }
  }
  for (std::string& cell : cells) cell = std::string(base::trimSpace(cell));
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

std::size_t markdownTableEnd(const std::vector<std::string_view>& lines, std::size_t i) {
  std::size_t next = i + 2;
  while (next < lines.size() && isMarkdownTableRow(base::trimSpace(lines[next]))) ++next;
  return next;
}

markdownTable collectMarkdownTable(const std::vector<std::string_view>& lines, std::size_t i) {
  markdownTable table;
  table.header = splitMarkdownTableRow(lines[i]);
  for (const std::string& cell : splitMarkdownTableRow(lines[i + 1])) table.alignments.push_back(alignmentOf(cell));
  table.next = markdownTableEnd(lines, i);
  for (std::size_t row = i + 2; row < table.next; ++row) table.rows.push_back(splitMarkdownTableRow(base::trimSpace(lines[row])));
  return table;
}

std::vector<std::string> renderMarkdownTable(const std::vector<std::string>& header,
                                             const std::vector<text::Align>& alignments,
                                             const std::vector<std::vector<std::string>>& rows, int w,
                                             text::Color bodyColor) {
  std::size_t cols = header.size();
  for (const auto& row : rows) cols = std::max(cols, row.size());
  if (cols == 0) return {};
  const std::vector<int> widths = columnWidths(header, rows, cols, w);

  std::vector<std::string> lines;
  const std::size_t columns = columnsDrawn(widths, w);
  const std::string separator = text::Style().foreground(colorBorder).render(" │ ");
  lines.push_back(
      drawRow(header, widths, alignments, text::Style().bold(true).foreground(colorText), columns, separator));
  std::string rule = "─";
  for (std::size_t j = 0; j < columns; ++j) rule += (j > 0 ? "─┼─" : "") + text::repeat("─", widths[j]);
  lines.push_back(text::Style().foreground(colorBorder).render(rule + "─"));
  const text::Style body = text::Style().foreground(bodyColor);
  for (const auto& row : rows) lines.push_back(drawRow(row, widths, alignments, body, columns, separator));
  for (std::string& line : lines) line = text::truncate(line, w, "...");
  return lines;
}

}  // namespace ozmira::tui
