/*
 * Turns markdown source into styled display lines one block at a time. markdownBlockAt decides
 * what starts at a line and where it ends; appendMarkdownSource draws that block with the matching
 * renderer and jumps to its next. renderMarkdownLines puts sanitising and trimming in front of
 * this, and renderMarkdownBlock adds the fold. The source lines are views, so the sanitised text
 * must stay alive until the drawing is done.
 */
#include "tui/timeline/markdown.h"

#include <algorithm>

#include "base/format.h"
#include "text/lines.h"
#include "tui/kit/display_text.h"
#include "tui/kit/palette.h"
#include "tui/timeline/code_block.h"
#include "tui/timeline/markdown_fence.h"
#include "tui/timeline/markdown_plain_line.h"
#include "tui/timeline/markdown_table.h"
#include "tui/timeline/markdown_text_line.h"

namespace ozmira::tui {
namespace {

void append(std::vector<std::string>& out, std::vector<std::string> lines) {
  out.insert(out.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
}

}  // namespace

markdownBlock markdownBlockAt(const std::vector<std::string_view>& source, std::size_t i) {
  markdownBlock block;
  block.line = withoutTrailingBlanks(source[i]);
  block.trimmed = base::trimSpace(block.line);
  if (auto fence = markdownFenceMarker(block.trimmed)) {
    // The marker is read here, before the next line moves the fence into the block.
    block.next = markdownFenceEnd(source, i + 1, fence->marker);
    block.fence = std::move(fence);
  } else if (isMarkdownTableRow(block.trimmed) && i + 1 < source.size() &&
             isMarkdownTableSeparator(base::trimSpace(source[i + 1]))) {
    block.table = true;
    block.next = markdownTableEnd(source, i);
  } else {
    block.next = i + 1;
  }
  return block;
}

std::vector<std::string> renderMarkdownLines(std::string_view text, int width, text::Color bodyColor) {
  // Sanitising also turns a lone CR into a line break: drawn, it would
  // send the cursor back over the line.
  const std::string safe = sanitizeDisplayText(text);
  const std::string_view trimmed = base::trimSpace(safe);
  if (trimmed.empty()) return {};
  return renderMarkdownSource(trimmed, width, bodyColor);
}

std::vector<std::string> renderMarkdownSource(std::string_view safe, int width, text::Color bodyColor) {
  std::vector<std::string> out;
  appendMarkdownSource(safe, width, bodyColor, out);
  return out;
}

void appendMarkdownSource(std::string_view safe, int width, text::Color bodyColor, std::vector<std::string>& out) {
  const int w = std::max(width, 8);
  const std::vector<std::string_view> source = text::splitLines(safe);

  const plainMarkdownLines plain(bodyColor);
  out.reserve(out.size() + source.size());
  for (std::size_t i = 0; i < source.size();) {
    const markdownBlock block = markdownBlockAt(source, i);
    if (block.fence) {
      // Searches again from the same start with the same marker, so the body ends where block.next
      // already says.
      markdownFenceBody body = collectMarkdownFence(source, i + 1, block.fence->marker);
      append(out, renderMarkdownCodeBlock(body.lines, block.fence->language, w));
    } else if (block.table) {
      append(out, renderMarkdownTable(source, i, w, bodyColor));
    } else if (!block.trimmed.empty() && isPlainMarkdownLine(block.line, block.trimmed)) {
      plain.append(block.line, w, out);
    } else {
      // Blank lines come here too, as the plain branch wants a non-empty trimmed line.
      append(out, renderMarkdownTextLine(block.line, block.trimmed, w, bodyColor));
    }
    i = block.next;
  }
}

std::string renderMarkdownBlock(std::string_view text, int width, int lineLimit, text::Color bodyColor) {
  std::vector<std::string> lines = renderMarkdownLines(text, width, bodyColor);
  if (lineLimit > 0 && static_cast<std::size_t>(lineLimit) < lines.size()) {
    // The notice takes one line of the limit, hence the + 1: 10 lines with a limit of 4 keep 3 and
    // report 7 folded. A limit of 1 leaves the notice alone, counting every line; zero or below
    // folds nothing.
    const std::size_t folded = lines.size() - static_cast<std::size_t>(lineLimit) + 1;
    lines.resize(static_cast<std::size_t>(lineLimit) - 1);
    lines.push_back(dimStyle.render("... " + std::to_string(folded) + " line(s) folded"));
  }
  return text::joinLines(lines);
}

}  // namespace ozmira::tui
