#pragma once

// Terminal escape sequences inside text: finding where one ends, removing
// them all, and reading the parameters of a colour/attribute (SGR) sequence.
//
// Recognised forms, each starting with ESC (0x1B):
//   CSI  ESC [ params intermediates final          (final byte 0x40..0x7E)
//   OSC  ESC ] ... ended by BEL or ST (ESC \ or U+009C)
//   DCS, SOS, PM, APC  ESC P / X / ^ / _ ... ended by ST
//   ESC intermediates* final                       (e.g. ESC 7, ESC ( B)
// and the 8-bit forms of CSI and the control strings, starting with the
// UTF-8 of the C1 controls U+009B (CSI), U+009D (OSC), U+0090 (DCS),
// U+0098 (SOS), U+009E (PM) or U+009F (APC), each followed by what
// follows its 7-bit form.
// A sequence interrupted by a byte that cannot belong to it ends just before
// that byte; an unterminated one runs to the end of the text; an ESC that
// starts none of the above is a sequence of its own one byte long.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ozmira::text {

inline constexpr char kEsc = '\x1b';

// Whether an escape sequence starts at s[pos]: ESC, or an 8-bit introducer.
bool escapeStartsAt(std::string_view s, std::size_t pos);

// Bytes taken by the escape sequence starting at s[pos], where
// escapeStartsAt holds. Always at least 1 and never past the end of s.
std::size_t escapeLength(std::string_view s, std::size_t pos);

// s without any escape sequence that starts with ESC (the forms the
// toolkit's own styles write). Everything else is kept byte for byte.
std::string strip(std::string_view s);

// "1;38;2;1;2;3" for the sequence "\x1b[1;38;2;1;2;3m"; nullopt when the
// sequence is not a plain SGR (other final byte, private or intermediate bytes).
std::optional<std::string_view> sgrParameters(std::string_view sequence);

}  // namespace ozmira::text
