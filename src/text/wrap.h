#pragma once

// Word wrapping of styled text, as Style::width does it.
//
//   wrap("alpha beta gamma", 11) == "alpha beta\ngamma"
//
// Lines break at blanks (the blanks at a break are dropped, leading and
// trailing ones are kept as far as they fit); a word wider than the width is
// split between clusters. Colours and attributes open at a break are closed at the end of
// the line and opened again at the start of the next one, so every line can
// be drawn on its own. A line can only exceed the width when a single
// cluster is wider than it (a wide character at width 1).

#include <string>
#include <string_view>
#include <vector>

namespace ozmira::text {

// One line (any '\n' in it counts as an ordinary zero-width character)
// wrapped to `width` cells. Width 0 or less leaves it as it is.
std::vector<std::string> wrapLine(std::string_view line, int width);

// Every line of `text` wrapped, joined with '\n'.
std::string wrap(std::string_view text, int width);

}  // namespace ozmira::text
