#pragma once

// Fitting one styled line of the markdown renderer to its width.

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::tui {

// The styled line word-wrapped at max(width, 8) cells (words longer than
// that are broken, styles carried across the breaks), each line padded
// with blanks to that width and never wider. Tabs count as four blanks. A
// line that is blank once its escape sequences are stripped gives one
// empty line.
std::vector<std::string> markdownWrapLine(std::string_view s, int width);

// One line of the word wrap of a styled line at max(width, 8) cells, as
// markdownWrapLine draws it: padded with blanks to the width, never wider.
std::string markdownFitWrappedLine(std::string_view wrapped, int width);

}  // namespace ozmira::tui
