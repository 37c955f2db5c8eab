/*
 * Checks word wrapping from plain text up to resumed wraps. A table covers breaks and blanks
 * through wrap, and further tests look at single lines from wrapLine, decoding cells where styles
 * must survive a break. The last two tests drive wrapLineFrom, feeding the returned point back in,
 * and compare the result with the whole wrap or with exact bytes.
 */
#include "text/wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/width.h"

namespace ozmira::text {
namespace {

// In "ab cdefgh" at width 4 the second word would need 2 + 1 + 6 cells, so the line breaks, and
// the word, still too wide, is split into "cdef" and "gh". Six blanks before "ab" are cut to the
// four that fit, which fills the line and pushes the word to the next.
TEST(Wrap, BreaksAtBlanks) {
  struct Case {
    std::string name, text;
    int width;
    std::string out;
  } cases[] = {
      {"fits", "alpha beta", 10, "alpha beta"},
      {"two lines", "alpha beta gamma", 11, "alpha beta\ngamma"},
      {"one word a line", "alpha beta gamma", 5, "alpha\nbeta\ngamma"},
      {"long word split", "abcdefghijklmnopqrstuvwxy", 10, "abcdefghij\nklmnopqrst\nuvwxy"},
      {"long word after a short one", "ab cdefgh", 4, "ab\ncdef\ngh"},
      {"indentation kept", "  ab cd", 5, "  ab\ncd"},
      {"indentation as far as it fits", "      ab", 4, "    \nab"},
      {"inner blanks kept", "a  b", 10, "a  b"},
      {"blanks at a break dropped", "ab    cd", 3, "ab\ncd"},
      {"trailing blanks kept as far as they fit", "ab   ", 4, "ab  "},
      {"wide characters", "日本語 日本", 6, "日本語\n日本"},
      {"wide word split between characters", "日本語", 5, "日本\n語"},
      {"wide character wider than the width", "日本", 1, "日\n本"},
      {"lines wrap separately", "aa bb\ncc dd", 2, "aa\nbb\ncc\ndd"},
      {"empty", "", 5, ""},
      {"empty lines kept", "a\n\nb", 5, "a\n\nb"},
      {"zero width leaves text as it is", "alpha beta", 0, "alpha beta"},
      {"negative width leaves text as it is", "alpha beta", -3, "alpha beta"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrap(c.text, c.width), c.out) << c.name;
}

TEST(Wrap, CarriesStylesAcrossBreaks) {
  const std::vector<std::string> lines = wrapLine("\x1b[31mred blue\x1b[0m plain", 5);
  ASSERT_EQ(lines.size(), 3u);
  // This closing reset is added at the break, while the one ending lines[1] is the text's own.
  // After it no style is open, so "plain" starts bare.
  EXPECT_EQ(lines[0], "\x1b[31mred\x1b[0m");
  EXPECT_EQ(lines[1], "\x1b[31mblue\x1b[0m");
  EXPECT_EQ(lines[2], "plain");
  for (int row = 0; row < 2; ++row) {
    // Each line is decoded by itself, so the colour can only come from a sequence the line
    // carries.
    const CellGrid grid = decodeCells(lines[static_cast<std::size_t>(row)]);
    EXPECT_EQ(grid.at(0, 0).foreground, SgrColor::basic(1)) << row;
  }
}

// The blank is dropped at the break but its escape is still emitted, before the line ends, so bold
// is in force when "b" opens the next line.
TEST(Wrap, KeepsEscapesInsideDroppedBlanks) {
  const std::vector<std::string> lines = wrapLine("a \x1b[1mb", 1);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(strip(lines[0]), "a");
  EXPECT_TRUE(decodeCells(lines[1]).at(0, 0).bold);
}

TEST(Wrap, LinesFitTheWidth) {
  const std::string text = "The quick 日本語 fox\x1b[1m jumps\x1b[0m over e\u0301 lazy 🐶 dogs again";
  // Starts at 2 because the text has characters two cells wide, which may exceed a width of 1.
  for (int width = 2; width < 40; ++width) {
    for (const std::string& line : wrapLine(text, width)) EXPECT_LE(stringWidth(line), width) << width;
  }
}

// Wrapped a stretch at a time, each stretch from the point the one before
// returned, a line gives the lines of its whole wrap: styles open at the
// points, escapes among the blanks at a break, words split over lines and
// wide characters included.
TEST(Wrap, WrappedFromPointsItIsTheWholeWrap) {
  const std::string texts[] = {
      "  lead \x1b[1mbold words \x1b[31mred and bold\x1b[0m plain \x1b[4m un \x1b[0m  der  \x1b[32m"
      "abcdefghijklmnopqrstuvwxyz0123456789 日本語の文 e\u0301 🐶 dogs\x1b[0m end   ",
      "one two three four five six seven eight nine ten eleven twelve",
      "\x1b[33m" + std::string(120, 'w') + " " + std::string(3, 'x') + " \x1b[0m\x1b[34m y\x1b[0m",
  };
  std::size_t resumed = 0;
  for (const std::string& text : texts) {
    for (int width = 1; width < 30; ++width) {
      const std::vector<std::string> whole = wrapLine(text, width);
      for (std::size_t step : {1, 3, 10, 40}) {
        std::vector<std::string> lines;
        std::optional<wrapPoint> at = wrapPoint{};
        while (at) {
          const std::size_t before = lines.size();
          const std::optional<wrapPoint> next = wrapLineFrom(text, width, *at, at->at + step, lines);
          // A returned point lies at or beyond the requested stop, so `at` grows by at least
          // `step` and the loop ends.
          ASSERT_TRUE(!next || next->at >= at->at + step) << width;
          // A stretch that stops early has finished at least one output line.
          ASSERT_TRUE(!next || lines.size() > before) << width;
          at = next;
          if (at) ++resumed;
        }
        EXPECT_EQ(lines, whole) << testing::PrintToString(text) << " at " << width << " in steps of " << step;
      }
    }
  }
  // Keeps the comparison meaningful: without it the test would also pass if wrapLineFrom ran to
  // the end on the first call.
  EXPECT_GT(resumed, 1000u);
}

// A point is where a word starts an output line; the sequences in force
// there, the ones among the blanks before it included, open it.
TEST(Wrap, APointIsAWordStartingALine) {
  std::vector<std::string> lines;
  // Byte 7 is the "c": "ab" and the blank take 0 to 2 and the escape 3 to 6. The stop at 1 is
  // already behind when "cd" starts a line, so the call returns there.
  const auto at = wrapLineFrom("ab \x1b[1mcd ef", 2, {}, 1, lines);
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, (wrapPoint{7, "\x1b[1m"}));
  EXPECT_EQ(lines, std::vector<std::string>{"ab\x1b[1m\x1b[0m"});
  lines.clear();
  // A stop past the end of the text lets the wrap run out and return nothing. The last line gets
  // no closing reset, since only a break adds one.
  EXPECT_FALSE(wrapLineFrom("ab \x1b[1mcd ef", 2, *at, 100, lines));
  EXPECT_EQ(lines, (std::vector<std::string>{"\x1b[1mcd\x1b[0m", "\x1b[1mef"}));
}

}  // namespace
}  // namespace ozmira::text
