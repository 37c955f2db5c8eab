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

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::text {

// One line (any '\n' in it counts as an ordinary zero-width character)
// wrapped to `width` cells. Width 0 or less leaves it as it is.
std::vector<std::string> wrapLine(std::string_view line, int width);

// Where the wrap of a long line may go on from: the start of an output line
// whose first cluster begins a word, and the colours and attributes in
// force there. The default point is the line's start.
struct wrapPoint {
  std::size_t at = 0;  // byte of the line
  std::string open;    // the SGR sequences in force
  bool operator==(const wrapPoint&) const = default;
};

// The output lines wrapLine(line, width) gives from point `from` on (width
// above 0), appended to `out`, up to the first point at or after byte
// `stop`; that point, or nothing when the lines ran to the end. The lines
// of a long line wrapped a stretch at a time, each from the point the last
// returned, are those of the whole wrap.
std::optional<wrapPoint> wrapLineFrom(std::string_view line, int width, const wrapPoint& from, std::size_t stop,
                                      std::vector<std::string>& out);

// Every line of `text` wrapped, joined with '\n'.
std::string wrap(std::string_view text, int width);

}  // namespace ozmira::text
