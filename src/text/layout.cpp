/*
 * Composes blocks of text into rectangles by measuring in terminal cells and padding with blanks.
 * Each public join converts its arguments to string views and hands them to one shared worker;
 * place() does its own arithmetic. All of them build a list of rows and finish in joinRows. Views
 * of the input are used throughout, so the caller's strings must last until the call returns.
 */
#include "text/layout.h"

#include <algorithm>

#include "text/lines.h"
#include "text/repeat.h"
#include "text/width.h"

namespace ozmira::text {

namespace {

// No newline follows the last row, since splitLines would count it as one more, empty line.
std::string joinRows(const std::vector<std::string>& rows) {
  std::string out;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(rows[i]);
  }
  return out;
}

std::string horizontal(const std::vector<std::string_view>& blocks) {
  if (blocks.empty()) return {};
  std::vector<std::vector<std::string_view>> split;
  std::vector<int> widths;
  std::size_t height = 0;
  for (std::string_view block : blocks) {
    split.push_back(splitLines(block));
    widths.push_back(blockWidth(block));
    height = std::max(height, split.back().size());
  }
  // Rows grow block by block from the left, so each block must fill its full width in every row,
  // even below its last line, or the blocks after it would shift left.
  std::vector<std::string> rows(height);
  for (std::size_t b = 0; b < split.size(); ++b) {
    for (std::size_t r = 0; r < height; ++r) {
      if (r < split[b].size()) {
        rows[r].append(split[b][r]);
        rows[r].append(blanks(widths[b] - stringWidth(split[b][r])));
      } else {
        rows[r].append(blanks(widths[b]));
      }
    }
  }
  return joinRows(rows);
}

std::string vertical(Align align, const std::vector<std::string_view>& blocks) {
  if (blocks.empty()) return {};
  int width = 0;
  for (std::string_view block : blocks) width = std::max(width, blockWidth(block));
  std::vector<std::string> rows;
  for (std::string_view block : blocks) {
    for (std::string_view line : splitLines(block)) {
      const int gap = width - stringWidth(line);
      // Halving rounds down, so an odd gap of 3 puts 1 blank before the line and 2 after it.
      const int before = align == Align::Left ? 0 : (align == Align::Center ? gap / 2 : gap);
      rows.push_back(blanks(before) + std::string(line) + blanks(gap - before));
    }
  }
  return joinRows(rows);
}

std::vector<std::string_view> views(const std::vector<std::string>& blocks) {
  return {blocks.begin(), blocks.end()};
}

}  // namespace

std::string joinHorizontal(std::initializer_list<std::string_view> blocks) { return horizontal(blocks); }
std::string joinHorizontal(const std::vector<std::string>& blocks) { return horizontal(views(blocks)); }

std::string joinVertical(Align align, std::initializer_list<std::string_view> blocks) {
  return vertical(align, blocks);
}
std::string joinVertical(Align align, const std::vector<std::string>& blocks) {
  return vertical(align, views(blocks));
}

std::string place(int width, int height, std::string_view block) {
  // Clamping comes first so that the sums and allocations below work on bounded box sizes.
  width = std::clamp(width, 0, kMaxDimension);
  height = std::clamp(height, 0, kMaxDimension);
  const std::vector<std::string_view> lines = splitLines(block);
  const int blockCells = blockWidth(block);
  const int boxWidth = std::max(width, blockCells);
  // A block wider than the box would give a negative offset: width 2 with 4 cells is -1, raised to
  // 0.
  const int left = std::max((width - blockCells) / 2, 0);
  const int blockRows = static_cast<int>(lines.size());
  const int top = std::max((height - blockRows) / 2, 0);
  const int boxHeight = std::max(height, blockRows);

  std::vector<std::string> rows(static_cast<std::size_t>(top), blanks(boxWidth));
  for (std::string_view line : lines) {
    rows.push_back(blanks(left) + std::string(line) + blanks(boxWidth - left - stringWidth(line)));
  }
  // Only ever adds rows, because top + blockRows cannot exceed boxHeight. With height 4 and one
  // line, top is 1 and the 2 rows so far grow to 4.
  rows.resize(static_cast<std::size_t>(boxHeight), blanks(boxWidth));
  return joinRows(rows);
}

}  // namespace ozmira::text
