#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace ozmira::base {

// A double-quoted form of text that is safe to show: `"` and `\` escaped,
// \a \b \f \n \r \t \v, other control characters and DEL as \xhh, bytes
// that are not valid UTF-8 as \xhh, other unprintable characters as \uhhhh
// or \Uhhhhhhhh; printable characters are kept as they are.
std::string quote(std::string_view text);

// text made safe to write to a terminal: every character quote() escapes
// but `"` and `\` escaped as it does, everything else as it stands, with no
// quotes around it. The ASCII control characters in keep stay as they are.
std::string escapeUnprintable(std::string_view text, std::string_view keep = {});

// The shortest text that reads back as the same double: plain decimal for
// 1e-6 <= |x| < 1e21 ("100", "0.5"), exponent form outside it ("1e+21",
// "1.5e-7"); "NaN", "+Inf" and "-Inf" for the values JSON cannot hold.
std::string formatFloat(double value);

// A duration in hours, minutes and seconds: "2h3m4s", "1m23.457s", "-1.5s";
// below one second in ms, µs or ns with a fraction: "850ms", "1.5µs",
// "12ns"; zero is "0s".
std::string formatDuration(std::chrono::nanoseconds duration);

// text without leading and trailing Unicode white space.
std::string_view trimSpace(std::string_view text);

// The words of text: the pieces between runs of Unicode white space, none
// empty.
//   splitFields(" a\tb  c ") == {"a", "b", "c"}
std::vector<std::string_view> splitFields(std::string_view text);

// text lower-cased by Unicode (the Kelvin sign becomes "k"); bytes that are
// not UTF-8 are kept as they are.
std::string toLower(std::string_view text);

// text upper-cased by Unicode, character by character ("é" becomes "É");
// bytes that are not UTF-8 are kept as they are.
std::string toUpper(std::string_view text);

// text with ASCII letters lower-cased; every other byte unchanged.
std::string toLowerASCII(std::string_view text);

// text with its first byte lower-cased when it is an ASCII letter: a
// library's message set into the middle of a sentence.
std::string lowerFirst(std::string text);

}  // namespace ozmira::base
