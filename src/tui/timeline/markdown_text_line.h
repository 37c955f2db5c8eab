#pragma once

// One markdown source line that is neither a fence nor a table: headings,
// task items, bullets, ordered items, quotes, rules and plain text.

#include <string>
#include <string_view>
#include <vector>

#include "text/color.h"

namespace ozmira::tui {

// The display lines of one source line at width w (at least 8): `line` has
// its trailing blanks and tabs removed, `trimmed` is it trimmed on both
// sides. The first rule that applies: empty (one unpadded empty line), a
// heading, a task item, a bullet, an ordered item, a quote, a rule, plain
// text. All but headings' underlines and empty lines are wrapped with
// markdownWrapLine; plain text keeps its indentation.
std::vector<std::string> renderMarkdownTextLine(std::string_view line, std::string_view trimmed, int w,
                                                text::Color bodyColor);

// Whether renderMarkdownTextLine draws the line as plain text: it is not
// empty and no rule before that one applies.
bool isMarkdownTextParagraph(std::string_view line, std::string_view trimmed);

// A heading of level 1 to 6: level 1 bold accent with a rule under it as
// wide as the text (8 to w cells), level 2 bold accent after "▍", level 3
// bold text colour, levels 4 to 6 bold muted.
std::vector<std::string> renderMarkdownHeading(int level, std::string_view text, int w);

// The bullet glyph for an indentation of n bytes: "•", "◦", "▪" by depth
// (n / 2) mod 3.
std::string markdownBulletMarker(std::size_t n);

// At least three bytes, and once blanks and tabs are gone only "-", only
// "_" or only "*".
bool isMarkdownRule(std::string_view trimmed);

}  // namespace ozmira::tui
