#pragma once

// Fitting blocks of (possibly styled) text into cells: padding, one screen,
// two ends of a line, indentation. Tabs are expanded to blanks first, so
// what is measured is what the terminal draws.

#include <string>
#include <string_view>

namespace ozmira::tui {

// The text followed by blanks up to `width` cells of block width; never cut.
std::string padRight(std::string_view text, int width);

// Exactly `height` lines of exactly `width` cells: extra lines dropped,
// missing ones added blank, each line cut (no tail) and padded. Empty when
// width or height is 0 or less.
std::string fitScreen(std::string_view view, int width, int height);

// Every line cut (no tail) to `width` cells, none padded: a panel body
// whose columns are wider than the frame loses their ends instead of
// wrapping onto rows the panel does not count.
std::string cutLines(std::string_view text, int width);

// One line of `width` cells with `left` at its start and `right` at its end:
// right cut to max(width/2, 1) cells, then left to the rest minus one cell,
// both with "..."; blanks between. Empty for width <= 0.
std::string joinEdges(std::string_view left, std::string_view right, int width);

// Every line, empty ones too, after n blanks; unchanged for n <= 0 or an
// empty text.
std::string indentBlock(std::string_view text, int n);

}  // namespace ozmira::tui
