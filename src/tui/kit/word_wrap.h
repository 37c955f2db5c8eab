#pragma once

// Word wrapping of plain text into a fixed number of lines.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ozmira::tui {

// The text sanitised and trimmed, its words (split at any run of white
// space, line breaks included) laid out on at most maxLines lines of at
// most `width` cells, joined with LF. A word wider than the width is split
// between characters. What does not fit is dropped without a mark. Empty
// when the text is blank or width or maxLines is 0 or less.
//   wrapText("alpha beta gamma", 11, 5) == "alpha beta\ngamma"
std::string wrapText(std::string_view text, int width, int maxLines);

// (head, rest): the longest prefix of whole code points whose widths, each
// measured alone, add up to at most `width`, and what follows it.
//   splitDisplayWidth("abcdef", 4) == {"abcd", "ef"}
std::pair<std::string, std::string> splitDisplayWidth(std::string_view text, int width);

// The lines joined with LF after the last one went through clip(width);
// empty for no lines.
std::string ellipsizeLastLine(const std::vector<std::string>& lines, int width);

}  // namespace ozmira::tui
