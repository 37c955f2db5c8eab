/*
 * Makes text occupy a known number of cells by measuring it, cutting what is too wide and filling
 * the remainder with blanks. The functions that work line by line put LF between lines and none
 * after the last.
 */
#include "tui/kit/text_fit.h"

#include <algorithm>

#include "text/lines.h"
#include "text/repeat.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/display_text.h"

namespace ozmira::tui {

std::string padRight(std::string_view text, int width) {
  std::string out = expandTabs(text);
  // The widest line sets the count, but the blanks follow the last line. A text already wider than
  // the width gets none.
  out.append(text::blanks(width - text::blockWidth(out)));
  return out;
}

std::string fitScreen(std::string_view view, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  // The split lines are views into this string, so it has to outlive the loop.
  const std::string expanded = expandTabs(view);
  const std::vector<std::string_view> lines = text::splitLines(expanded);
  std::string out;
  for (int row = 0; row < height; ++row) {
    if (row > 0) out.push_back('\n');
    if (static_cast<std::size_t>(row) >= lines.size()) {
      out.append(text::blanks(width));
      continue;
    }
    const std::string line = text::truncate(lines[row], width);
    out.append(line);
    // A wide character that would cross the edge is dropped whole, which can leave the line one
    // cell short.
    out.append(text::blanks(width - text::stringWidth(line)));
  }
  return out;
}

std::string cutLines(std::string_view text, int width) {
  std::string out;
  bool first = true;
  for (std::string_view line : text::splitLines(text)) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(text::truncate(line, std::max(width, 0)));
  }
  return out;
}

std::string joinEdges(std::string_view left, std::string_view right, int width) {
  if (width <= 0) return {};
  // The right end is sized first and the left takes what remains, so a short right end gives its
  // unused half to the left.
  const std::string r = text::truncate(expandTabs(right), std::max(width / 2, 1), "...");
  const int rightWidth = text::blockWidth(r);
  const std::string l = text::truncate(expandTabs(left), std::max(width - rightWidth - 1, 1), "...");
  return l + text::blanks(width - text::blockWidth(l) - rightWidth) + r;
}

std::string indentBlock(std::string_view text, int n) {
  if (n <= 0 || text.empty()) return std::string(text);
  const std::string indent = text::blanks(n);
  std::string out;
  bool first = true;
  for (std::string_view line : text::splitLines(text)) {
    if (!first) out.push_back('\n');
    first = false;
    out.append(indent);
    out.append(line);
  }
  return out;
}

}  // namespace ozmira::tui
