#pragma once

// Markdown replies, thoughts and summaries as styled display lines. A
// line-by-line renderer: every source line is read on its own, only fences
// and tables span several, and paragraphs are never joined.

#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"

namespace ozmira::tui {

// The display lines of a markdown text at `width` cells (below 8 counts as
// 8), ordinary text in the body colour. The text is sanitised and trimmed
// first; a blank text gives no lines. No line is wider than the width.
std::vector<std::string> renderMarkdownLines(std::string_view text, int width, text::Color bodyColor);

// renderMarkdownLines joined with LF; with a positive line limit below the
// line count, the first limit - 1 lines and "... N line(s) folded" for the
// N others, in dimStyle.
std::string renderMarkdownBlock(std::string_view text, int width, int lineLimit, text::Color bodyColor);

}  // namespace ozmira::tui
