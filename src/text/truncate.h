#pragma once

// Fitting styled text into a number of cells. Both functions cut only at
// grapheme-cluster boundaries and keep every escape sequence, so colours and
// attributes stay as they were and a reset after the cut still resets.

#include <string>
#include <string_view>

namespace ozmira::text {

// s cut to `width` cells with `tail` marking the cut:
//   truncate("日本語日本", 6, "...") == "日..."
// A text of at most `width` cells is returned unchanged. Otherwise the
// longest prefix of whole clusters of at most width - stringWidth(tail)
// cells, then the tail, then every escape sequence after the last cluster
// kept (the tail is drawn in the style of the text just before it).
// Empty when the tail alone is wider than `width` (or `width` < 0).
std::string truncate(std::string_view s, int width, std::string_view tail = {});

// The cells [left, right) of one line: cut("a日b", 1, 3) == "日". The
// half of a wide character cut through becomes a blank, so the result is
// exactly right - left cells when s reaches that far. Escape sequences from
// the whole of s are kept in place. Empty when right <= left; a negative
// left counts as 0.
std::string cut(std::string_view s, int left, int right);

}  // namespace ozmira::text
