/*
 * Checks the text helpers with tables that pair an input with the exact text expected, from
 * escaping and number forms to trimming, splitting and case mapping. The tables dwell on the
 * edges: invalid UTF-8, characters that look blank but are not white space, and values on either
 * side of a change of form. The tests share no state, and each row reports the text it wanted when
 * it fails.
 */
#include "base/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ozmira::base {
namespace {

using namespace std::chrono_literals;

// Shared by the tests of quote and escapeUnprintable. The fields are std::string so that a row can
// hold a zero byte, which needs the constructor with an explicit length.
struct QuoteCase {
  std::string input;
  std::string want;
};

TEST(Quote, EscapesWhatIsNotPrintable) {
  // Expected texts are mostly raw literals, so their backslashes are real characters of the
  // output. A bad sequence is escaped one byte at a time: decoding fails at the first byte, that
  // byte is written as \xhh, and decoding starts again at the next. The three bytes of an encoded
  // surrogate thus give three escapes, not one.
  const QuoteCase cases[] = {
      {"", R"("")"},
      {"plain text", R"("plain text")"},
      {R"(say "hi")", R"("say \"hi\"")"},
      {R"(C:\dir)", R"("C:\\dir")"},
      {"it's", R"("it's")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("nul\0end", 7), R"("nul\x00end")"},
      {"\x1b[31m", R"("\x1b[31m")"},
      {"\x7f", R"("\x7f")"},
      {"héllo ✓ 日本", "\"héllo ✓ 日本\""},
      {"🙂", "\"🙂\""},
      {"\u00a0", R"("\u00a0")"},         // no-break space: not printable
      {"\u0085", R"("\u0085")"},         // C1 control
      {"\u200b", R"("\u200b")"},         // zero-width space: a format character
      {"\u2028", R"("\u2028")"},         // line separator
      {"\U000E0001", R"("\U000e0001")"},  // language tag
      {"\U0010FFFF", R"("\U0010ffff")"},  // noncharacter, unassigned
      {"\xff", R"("\xff")"},
      {"a\xc3", R"("a\xc3")"},           // sequence cut short
      {"\xc0\xaf", R"("\xc0\xaf")"},     // overlong form of '/'
      {"\xed\xa0\x80", R"("\xed\xa0\x80")"},  // encoded surrogate
      {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // past U+10FFFF
      {"\xef\xbf\xbd", "\"\xef\xbf\xbd\""},  // a real U+FFFD is printable
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote(c.input), c.want) << c.want;
  }
}

TEST(EscapeUnprintable, EscapesControlsAndKeepsPrintableText) {
  // Backslashes of the input stay single, so the result can't be turned back into the input: a
  // real escape character and the four typed characters \x1b look the same. The raw byte 9b is
  // followed by a split literal because a hex escape would otherwise take in the digits 31 as
  // well.
  const QuoteCase cases[] = {
      {"", ""},
      {R"(say "hi" to C:\dir)", R"(say "hi" to C:\dir)"},
      {"héllo ✓ 日本 🙂", "héllo ✓ 日本 🙂"},
      {"\x1b]0;title\a\x1b[2J", R"(\x1b]0;title\a\x1b[2J)"},
      {"\x1b]52;c;aGk=\x1b\\", R"(\x1b]52;c;aGk=\x1b\)"},  // clipboard write
      {"two\nlines\ttab\r", R"(two\nlines\ttab\r)"},
      {"\u009b31m", R"(\u009b31m)"},  // C1 introducer as UTF-8
      {"\x9b" "31m", R"(\x9b31m)"},  // and as a raw byte
      {"\u202eevil", R"(\u202eevil)"},  // bidirectional override
      {std::string("nul\0", 4), R"(nul\x00)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeUnprintable(c.input), c.want) << c.want;
  }
}

TEST(EscapeUnprintable, KeepsTheControlsAsked) {
  // Newline and tab pass because they are listed; the escape character and the carriage return are
  // not, so they are still escaped.
  EXPECT_EQ(escapeUnprintable("a\tb\nc\x1b[m\r", "\n\t"), "a\tb\nc\\x1b[m\\r");
}

struct FloatCase {
  double input;
  std::string want;
};

TEST(FormatFloat, ShortestRoundTripForm) {
  // 1.5e-6 has the digits "15" and exponent -6, so five zeros go between the point and the digits.
  // 1.2345678901234568e20 has 17 digits and needs 21 before the point, so four zeros follow. The
  // plain form includes 1e-6 but ends just below 1e21. 9007199254740993 has no double of its own:
  // the literal is already rounded to the even neighbour before the call.
  const FloatCase cases[] = {
      {0, "0"},
      {-0.0, "-0"},
      {100, "100"},
      {-42, "-42"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.3333333333333333"},
      {123456.789, "123456.789"},
      {1e-6, "0.000001"},
      {1.5e-6, "0.0000015"},
      {9.99e-7, "9.99e-7"},
      {1e-7, "1e-7"},
      {1e-10, "1e-10"},
      {5e-324, "5e-324"},
      {1e20, "100000000000000000000"},
      {1.2345678901234568e20, "123456789012345680000"},
      {1e21, "1e+21"},
      {-1.5e21, "-1.5e+21"},
      {1e100, "1e+100"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {9007199254740993.0, "9007199254740992"},
      {std::nan(""), "NaN"},
      {std::numeric_limits<double>::infinity(), "+Inf"},
      {-std::numeric_limits<double>::infinity(), "-Inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatFloat(c.input), c.want) << c.want;
  }
}

struct DurationCase {
  std::chrono::nanoseconds input;
  std::string want;
};

TEST(FormatDuration, HoursMinutesSecondsAndSmallUnits) {
  // 83457ms is 83 whole seconds, which split into 1m and 23s, and the remaining 457 million
  // nanoseconds print as .457. Nothing is rounded up to a larger unit: 999999999ns stays in ms.
  // Once hours appear, zero minutes and seconds are written too. The last two rows differ by one
  // nanosecond in magnitude, as the negative range reaches one further.
  const DurationCase cases[] = {
      {0ns, "0s"},
      {1ns, "1ns"},
      {12ns, "12ns"},
      {999ns, "999ns"},
      {1us, "1µs"},
      {1500ns, "1.5µs"},
      {1001ns, "1.001µs"},
      {850ms, "850ms"},
      {1234567ns, "1.234567ms"},
      {999999999ns, "999.999999ms"},
      {1s, "1s"},
      {1500ms, "1.5s"},
      {-1500ms, "-1.5s"},
      {-12ns, "-12ns"},
      {1000000001ns, "1.000000001s"},
      {60s, "1m0s"},
      {83457ms, "1m23.457s"},
      {1h, "1h0m0s"},
      {2h + 3min + 4s, "2h3m4s"},
      {100h + 1ms, "100h0m0.001s"},
      {std::chrono::nanoseconds(std::numeric_limits<int64_t>::max()), "2562047h47m16.854775807s"},
      {std::chrono::nanoseconds(std::numeric_limits<int64_t>::min()), "-2562047h47m16.854775808s"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatDuration(c.input), c.want) << c.want;
  }
}

TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trimSpace(""), "");
  // The loop at the front uses up the whole text, and the one at the end must then stop on an
  // empty view.
  EXPECT_EQ(trimSpace(" \t\n\v\f\r"), "");
  EXPECT_EQ(trimSpace("  value  "), "value");
  // The end is searched with tails of one to three bytes. For U+0085, the bytes c2 85, the
  // one-byte tail is no character and the two-byte tail matches.
  EXPECT_EQ(trimSpace("\u00a0\u3000a b\u2028\u0085"), "a b");
  EXPECT_EQ(trimSpace("\u2000\u200a\u1680\u202f\u205f\u2029x"), "x");
  // Not white space: zero-width space, a lone continuation byte, invalid UTF-8.
  EXPECT_EQ(trimSpace("\u200bx\u200b"), "\u200bx\u200b");
  // The byte 85 alone is not U+0085, so it must not be trimmed.
  EXPECT_EQ(trimSpace("x\x85"), "x\x85");
  // The stray c2 bytes are not white space, so they also shield the spaces inside them.
  EXPECT_EQ(trimSpace("\xc2 x \xc2"), "\xc2 x \xc2");
}

TEST(SplitFields, SplitsAtRunsOfUnicodeWhiteSpace) {
  using Words = std::vector<std::string_view>;
  EXPECT_EQ(splitFields(""), Words{});
  EXPECT_EQ(splitFields(" \t\n "), Words{});
  // A run of spaces makes no empty words: a word is added only when bytes lie between its start
  // and the next space.
  EXPECT_EQ(splitFields(" a\tb  c "), (Words{"a", "b", "c"}));
  EXPECT_EQ(splitFields("/model\u3000gpt\u00a0x"), (Words{"/model", "gpt", "x"}));
  EXPECT_EQ(splitFields("x\u2028y\u0085z"), (Words{"x", "y", "z"}));
  // Bytes that are not UTF-8 belong to the word they stand in.
  EXPECT_EQ(splitFields("a\xc2 \x85" "b"), (Words{"a\xc2", "\x85" "b"}));
}

TEST(ToLowerASCII, LowersOnlyASCIILetters) {
  EXPECT_EQ(toLowerASCII("Brain_THINKING 42"), "brain_thinking 42");
  // The bytes of these letters are all 0x80 or above, outside the range that is changed.
  EXPECT_EQ(toLowerASCII("ÄÖ"), "ÄÖ");
}

TEST(ToUpper, UppersByUnicodeAndKeepsBadBytes) {
  EXPECT_EQ(toUpper("local äö σχήμα"), "LOCAL ÄÖ ΣΧΉΜΑ");
  EXPECT_EQ(toUpper("ǆ"), "Ǆ");  // a digraph, not its title case
  // The bad byte is copied and mapping goes on with the next one, so z is still raised.
  EXPECT_EQ(toUpper("a\xffz"), "A\xffZ");
}

TEST(ToLower, LowersByUnicodeAndKeepsBadBytes) {
  EXPECT_EQ(toLower("Local ÄÖ"), "local äö");
  // Three bytes become one here, so the result may be shorter than the input and offsets into one
  // don't fit the other.
  EXPECT_EQ(toLower("K"), "k");  // the Kelvin sign
  EXPECT_EQ(toLower("AÿZ"), "aÿz");
}

}  // namespace
}  // namespace ozmira::base
