#pragma once

// Display width in terminal cells.
//
//   runeWidth(U'日') == 2      one code point measured alone
//   stringWidth("e\u0301") == 1 one line: grapheme clusters, escapes count 0
//   blockWidth("ab\n日本語") == 6 the widest line of a multi-line text
//
// Wide and fullwidth characters take 2 cells, combining marks and other
// zero-width characters 0, an emoji sequence (ZWJ joins, skin tones, VS16)
// 2, a flag (regional-indicator pair) 2. C0 and C1 controls, DEL and escape
// sequences take nothing. Invalid UTF-8 measures as U+FFFD (1 cell each).

#include <string_view>

namespace ozmira::text {

// Cells of one code point alone: 0, 1 or 2. Values that are not Unicode
// scalar values (surrogates, above U+10FFFF) count as U+FFFD.
int runeWidth(char32_t cp);

// Cells of a text taken as one line (a line feed counts 0).
int stringWidth(std::string_view s);

// Cells of the widest line of s (lines split at '\n').
int blockWidth(std::string_view s);

}  // namespace ozmira::text
