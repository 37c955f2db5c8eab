/*
 * Checks wrapping against exact strings, then against its two limits over many sizes. The helpers
 * that split by width and clip the last line have their own tests, with empty input included.
 */
#include "tui/kit/word_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "text/width.h"

namespace ozmira::tui {
namespace {

struct WrapCase {
  std::string name, input;
  int width, maxLines;
  std::string want;
};

class WrapText : public testing::TestWithParam<WrapCase> {};

TEST_P(WrapText, Wraps) {
  const WrapCase& c = GetParam();
  EXPECT_EQ(wrapText(c.input, c.width, c.maxLines), c.want);
}

// ExactFit needs 3 + 1 + 3 = 7 cells, so the limit is inclusive. In WideCharacterAfterLines the
// word ab breaks into two lines at width 1, then the two-cell character cannot be placed and the
// lines so far are returned. In WideWords the first word fills all 4 cells, so the second moves
// down.
INSTANTIATE_TEST_SUITE_P(
    Cases, WrapText,
    testing::Values(
        WrapCase{"TwoLines", "alpha beta gamma", 11, 5, "alpha beta\ngamma"},
        WrapCase{"OneLineDropsTheRest", "alpha beta gamma", 11, 1, "alpha beta"},
        WrapCase{"LongWordSplit", std::string(25, 'x'), 10, 5,
                 std::string(10, 'x') + "\n" + std::string(10, 'x') + "\n" + std::string(5, 'x')},
        WrapCase{"LongWordCutByLineCount", std::string(25, 'x'), 10, 2,
                 std::string(10, 'x') + "\n" + std::string(10, 'x')},
        WrapCase{"LongWordAfterText", "ab " + std::string(12, 'y'), 10, 5,
                 "ab\n" + std::string(10, 'y') + "\nyy"},
        WrapCase{"BlanksOnly", "   \t \n ", 10, 5, ""},
        WrapCase{"WidthZero", "alpha", 0, 5, ""},
        WrapCase{"NoLines", "alpha", 10, 0, ""},
        WrapCase{"WideCharacterTooWide", "日", 1, 5, ""},
        WrapCase{"WideCharacterAfterLines", "ab 日", 1, 5, "a\nb"},
        WrapCase{"ParagraphsReflowed", "one\n\ntwo\tthree", 20, 5, "one two three"},
        WrapCase{"UnicodeSpaceSplits", "one\u3000two", 4, 5, "one\ntwo"},
        WrapCase{"ExactFit", "abc def", 7, 1, "abc def"},
        WrapCase{"WideWords", "日本 語", 4, 5, "日本\n語"},
        WrapCase{"EscapesRemoved", "\x1b[31mred\x1b[0m blue", 20, 2, "red blue"}),
    [](const auto& info) { return info.param.name; });

// Runs 20 widths with 6 line limits over a text that mixes blanks, wide characters and a word
// longer than the largest width, so both ways of breaking a line occur. Only upper bounds are
// checked, not which words remain.
TEST(WrapText, LinesNeverExceedTheWidthOrCount) {
  const std::string text =
      "The quick brown fox jumps over the lazy dog while 日本語のテキスト keeps flowing "
      "and averyveryverylongwordwithoutanybreaks goes on";
  for (int width = 1; width <= 20; ++width) {
    for (int lines = 1; lines <= 6; ++lines) {
      const std::string out = wrapText(text, width, lines);
      int count = 0;
      std::size_t start = 0;
      // An empty result counts as no lines, so the loop is skipped for it. Otherwise the piece
      // after the last LF counts too.
      while (start <= out.size() && !out.empty()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(text::stringWidth(line), width) << width << "/" << lines << ": " << line;
        ++count;
        if (end == std::string::npos) break;
        start = end + 1;
      }
      EXPECT_LE(count, lines);
    }
  }
}

// A width of zero or less puts the whole text into the rest. With 日本語 at 3 one cell stays unused,
// because the next character needs two.
TEST(SplitDisplayWidth, Cases) {
  using Split = std::pair<std::string, std::string>;
  EXPECT_EQ(splitDisplayWidth("abcdef", 4), Split("abcd", "ef"));
  EXPECT_EQ(splitDisplayWidth("abcdef", 0), Split("", "abcdef"));
  EXPECT_EQ(splitDisplayWidth("abcdef", -1), Split("", "abcdef"));
  EXPECT_EQ(splitDisplayWidth("", 3), Split("", ""));
  EXPECT_EQ(splitDisplayWidth("abc", 10), Split("abc", ""));
  EXPECT_EQ(splitDisplayWidth("日本語", 3), Split("日", "本語"));
  // A combining mark measures nothing alone, so it stays with its letter.
  EXPECT_EQ(splitDisplayWidth("ae\u0301b", 2), Split("ae\u0301", "b"));
}

TEST(EllipsizeLastLine, ClipsOnlyTheLastLine) {
  EXPECT_EQ(ellipsizeLastLine({}, 5), "");
  // Both lines are too wide, yet only the last one changes: 5 cells hold two letters and the three
  // dots.
  EXPECT_EQ(ellipsizeLastLine({"abcdefgh", "abcdefgh"}, 5), "abcdefgh\nab...");
}

}  // namespace
}  // namespace ozmira::tui
