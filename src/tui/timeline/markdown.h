#pragma once

// Markdown replies, thoughts and summaries as styled display lines. A
// line-by-line renderer: every source line is read on its own, only fences
// and tables span several, and paragraphs are never joined.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"
#include "tui/timeline/markdown_fence.h"

namespace ozmira::tui {

// The display lines of a markdown text at `width` cells (below 8 counts as
// 8), ordinary text in the body colour. The text is sanitised and trimmed
// first; a blank text gives no lines. No line is wider than the width.
std::vector<std::string> renderMarkdownLines(std::string_view text, int width, text::Color bodyColor);

// The lines of every source line of a text sanitised already, as
// renderMarkdownLines draws them once it has trimmed the text.
std::vector<std::string> renderMarkdownSource(std::string_view safe, int width, text::Color bodyColor);
// renderMarkdownSource appended to `out`.
void appendMarkdownSource(std::string_view safe, int width, text::Color bodyColor, std::vector<std::string>& out);

// The block the renderer reads at source line i: a fenced code block, a
// table, or the line alone; only these span lines, so a render of the
// lines from one block's start to another's draws what a whole render
// draws for them.
struct markdownBlock {
  std::string_view line;     // without trailing blanks
  std::string_view trimmed;  // of both ends
  std::optional<markdownFence> fence;
  bool table = false;
  std::size_t next = 0;  // the first line after the block
};
markdownBlock markdownBlockAt(const std::vector<std::string_view>& source, std::size_t i);

// renderMarkdownLines joined with LF; with a positive line limit below the
// line count, the first limit - 1 lines and "... N line(s) folded" for the
// N others, in dimStyle.
std::string renderMarkdownBlock(std::string_view text, int width, int lineLimit, text::Color bodyColor);

}  // namespace ozmira::tui
