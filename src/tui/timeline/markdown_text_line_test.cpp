/*
 * Checks how one markdown source line is classified and drawn. Tables of source and visible text
 * run through one parameterised test, and separate tests decode cells for colour, weight and
 * slant. shown() removes the padding from what the tables compare, so widths are measured on raw
 * lines elsewhere. The bullet and rule helpers are tested last without a fixture, since only plain
 * text or a truth value is compared there.
 */
#include "tui/timeline/markdown_text_line.h"

#include <gtest/gtest.h>

#include "base/format.h"
#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/repeat.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::rgb;
using markdown_testing::shown;
using testing_cells::cellOf;

// Every table case fits in 30 cells, so a second expected line is a heading's underline and not a
// wrap. A horizontal rule at this width is 28 cells.
constexpr int kWidth = 30;

// Derives the trimmed form but passes the line as given, so a case must not end in blanks or tabs:
// the renderer expects those to be gone already.
std::vector<std::string> renderLine(std::string_view line, int w = kWidth) {
  return renderMarkdownTextLine(line, base::trimSpace(line), w, colorText);
}

struct LineCase {
  std::string line;
  std::vector<std::string> shown;
};

class TextLine : public markdown_testing::TrueColorTestWithParam<LineCase> {};

TEST_P(TextLine, Shows) { EXPECT_EQ(shown(renderLine(GetParam().line)), GetParam().shown); }

// Seven marks, a mark with no blank after it and an indented mark are all plain text and come out
// as typed. Level 1 alone has a second line: 8 cells under the short "Title", and as wide as the
// text for the longer ones, with "**" and backticks not counted.
INSTANTIATE_TEST_SUITE_P(
    Headings, TextLine,
    ::testing::Values(LineCase{"# Title", {"Title", "────────"}},
                      LineCase{"# A heading of twenty-six c", {"A heading of twenty-six c", text::repeat("─", 25)}},
                      LineCase{"## Section", {"▍Section"}}, LineCase{"### Sub", {"Sub"}},
                      LineCase{"###### Six", {"Six"}}, LineCase{"####### seven", {"####### seven"}},
                      LineCase{"#word", {"#word"}}, LineCase{" # indented", {" # indented"}},
                      LineCase{"# **bold** `code`", {"bold code", text::repeat("─", 9)}}));

INSTANTIATE_TEST_SUITE_P(
    ListsAndTasks, TextLine,
    ::testing::Values(LineCase{"- [ ] todo", {"☐ todo"}}, LineCase{"- [x] done", {"☑ done"}},
                      LineCase{"* [X] Done", {"☑ Done"}}, LineCase{"- [ ]", {"• [ ]"}},
                      LineCase{"- item", {"• item"}}, LineCase{"  - item", {"  ◦ item"}},
                      LineCase{"    - item", {"    ▪ item"}}, LineCase{"      - item", {"      • item"}},
                      LineCase{"\t- tab", {"    • tab"}}, LineCase{"+ plus", {"• plus"}},
                      LineCase{"1. first", {"1. first"}}, LineCase{"  12) twelfth", {"  12) twelfth"}},
                      LineCase{"1.no space", {"1.no space"}}));

// "* * *" is a bullet whose two marks then read as an italic blank.
INSTANTIATE_TEST_SUITE_P(
    QuotesRulesAndText, TextLine,
    ::testing::Values(LineCase{"> quoted", {"│ quoted"}}, LineCase{">tight", {"│ tight"}},
                      LineCase{"  > indented", {"  │ indented"}}, LineCase{">", {"│"}},
                      LineCase{"- - -", {"• - -"}}, LineCase{"* * *", {"•"}},
                      LineCase{"---", {text::repeat("─", 28)}}, LineCase{"***", {text::repeat("─", 28)}},
                      LineCase{"___", {text::repeat("─", 28)}}, LineCase{"-- -", {text::repeat("─", 28)}},
                      LineCase{"--", {"--"}}, LineCase{"-_-", {"-_-"}}, LineCase{"plain text", {"plain text"}},
                      LineCase{"   kept indent", {"   kept indent"}}, LineCase{"", {""}}));

class TextLineLayout : public markdown_testing::TrueColorTest {};

TEST_F(TextLineLayout, WrappedLinesArePaddedToTheWidth) {
  const std::vector<std::string> lines = renderLine("- one two three four five six seven eight", 20);
  // The bullet and its blank take 2 cells and "one two three four" the other 18, so the first line
  // is exactly full. The continuation starts at the left edge, without an indent under the bullet.
  EXPECT_EQ(shown(lines), (std::vector<std::string>{"• one two three four", "five six seven eight"}));
  for (const std::string& line : lines) EXPECT_EQ(text::stringWidth(line), 20);
}

// Compared raw, because shown() would hide the very padding that must be absent.
TEST_F(TextLineLayout, AnEmptyLineIsNotPadded) { EXPECT_EQ(renderLine(""), (std::vector<std::string>{""})); }

TEST_F(TextLineLayout, ARuleIsAsWideAsTheBoxLessTwoAndNeverBelowThree) {
  // 8 - 2 = 6 cells of rule, which the next check finds padded back to 8.
  EXPECT_EQ(shown(renderLine("---", 8)), (std::vector<std::string>{text::repeat("─", 6)}));
  EXPECT_EQ(text::stringWidth(renderLine("---", 8)[0]), 8);
}

TEST_F(TextLineLayout, AHeadingRuleFollowsTheTextUpToTheWidth) {
  EXPECT_EQ(shown(renderMarkdownHeading(1, "Hi", 30))[1], text::repeat("─", 8));
  // The heading itself wraps at 12 cells, so its underline has no fixed index and is taken from
  // the end.
  EXPECT_EQ(shown(renderMarkdownHeading(1, "a heading wider than the box", 12)).back(), text::repeat("─", 12));
}

class TextLineStyles : public markdown_testing::TrueColorTest {};

TEST_F(TextLineStyles, Headings) {
  const text::CellGrid one = text::decodeCells(renderMarkdownHeading(1, "One", 20)[0]);
  EXPECT_TRUE(one.at(0, 0).bold);
  EXPECT_EQ(one.at(0, 0).foreground, rgb(colorAccent));
  EXPECT_EQ(text::decodeCells(renderMarkdownHeading(1, "One", 20)[1]).at(0, 0).foreground, rgb(colorBorder));

  const text::CellGrid two = text::decodeCells(renderMarkdownHeading(2, "Two", 20)[0]);
  // Column 0 is the bar and column 1 the first letter: both are in the accent colour's heading,
  // but bold starts only after the bar.
  EXPECT_EQ(two.at(0, 0).foreground, rgb(colorAccent));
  EXPECT_FALSE(two.at(0, 0).bold);  // the bar
  EXPECT_TRUE(two.at(0, 1).bold);

  const text::CellGrid three = text::decodeCells(renderMarkdownHeading(3, "Three", 20)[0]);
  EXPECT_EQ(three.at(0, 0).foreground, rgb(colorText));
  EXPECT_TRUE(three.at(0, 0).bold);
  // The three lowest levels share one look, so the level is printed to tell which one failed.
  for (int level = 4; level <= 6; ++level) {
    const text::CellGrid grid = text::decodeCells(renderMarkdownHeading(level, "Low", 20)[0]);
    EXPECT_EQ(grid.at(0, 0).foreground, rgb(colorMuted)) << level;
    EXPECT_TRUE(grid.at(0, 0).bold) << level;
  }
}

TEST_F(TextLineStyles, TaskItems) {
  const text::CellGrid open = text::decodeCells(renderLine("- [ ] todo")[0]);
  EXPECT_EQ(cellOf(open, 0, "☐").foreground, rgb(colorMuted));
  EXPECT_EQ(cellOf(open, 0, "todo").foreground, rgb(colorText));
  const text::CellGrid done = text::decodeCells(renderLine("- [x] done")[0]);
  EXPECT_EQ(cellOf(done, 0, "☑").foreground, rgb(colorGreen));
  // Only the text of a done item is dim; its box keeps its own green.
  EXPECT_EQ(cellOf(done, 0, "done").foreground, rgb(colorDim));
}

TEST_F(TextLineStyles, BulletsOrderedItemsAndQuotes) {
  // Indentations of 0, 2 and 4 bytes reach all three glyphs, and the colour changes along with the
  // glyph.
  EXPECT_EQ(cellOf(text::decodeCells(renderLine("- a")[0]), 0, "•").foreground, rgb(colorAccent));
  EXPECT_EQ(cellOf(text::decodeCells(renderLine("  - a")[0]), 0, "◦").foreground, rgb(colorMuted));
  EXPECT_EQ(cellOf(text::decodeCells(renderLine("    - a")[0]), 0, "▪").foreground, rgb(colorDim));
  const text::CellGrid ordered = text::decodeCells(renderLine("3. item")[0]);
  EXPECT_EQ(cellOf(ordered, 0, "3.").foreground, rgb(colorAccent));
  EXPECT_EQ(cellOf(ordered, 0, "item").foreground, rgb(colorText));
  const text::CellGrid quote = text::decodeCells(renderLine("> said")[0]);
  // The bar and the quoted text are styled apart, so each is checked on its own.
  EXPECT_EQ(cellOf(quote, 0, "│").foreground, rgb(colorPurple));
  EXPECT_EQ(cellOf(quote, 0, "said").foreground, rgb(colorMuted));
  EXPECT_TRUE(cellOf(quote, 0, "said").italic);
}

TEST_F(TextLineStyles, PlainTextIsInTheBodyColour) {
  // Called directly because renderLine fixes the colour to colorText. "words" has no blanks around
  // it, so it serves as both the line and its trimmed form.
  const text::CellGrid grid =
      text::decodeCells(renderMarkdownTextLine("words", "words", 20, colorBlue)[0]);
  EXPECT_EQ(grid.at(0, 0).foreground, rgb(colorBlue));
}

TEST(MarkdownBulletMarker, DepthCyclesEveryTwoBytesOfIndentation) {
  // The index is the indentation in bytes. Nine entries cover a full cycle of six and the start of
  // the next: n = 8 gives 8 / 2 = 4, and 4 mod 3 = 1 is "◦".
  const std::vector<std::string> glyphs = {"•", "•", "◦", "◦", "▪", "▪", "•", "•", "◦"};
  for (std::size_t n = 0; n < glyphs.size(); ++n) EXPECT_EQ(text::strip(markdownBulletMarker(n)), glyphs[n]) << n;
}

TEST(IsMarkdownRule, Cases) {
  // "- -" is the shortest spaced rule, three bytes with two marks, and the last entry mixes a
  // blank and a tab between its marks.
  for (std::string_view rule : {"---", "***", "___", "- -", "- - -", "----------", "_ _\t_"}) {
    EXPECT_TRUE(isMarkdownRule(rule)) << rule;
  }
  // "--" and the empty text are too short, "-*-" mixes marks, "abc" starts with no mark, "--a"
  // goes on with a letter, and "  \t" is long enough but holds no mark.
  for (std::string_view other : {"--", "-*-", "", "abc", "--a", "  \t"}) EXPECT_FALSE(isMarkdownRule(other)) << other;
}

}  // namespace
}  // namespace ozmira::tui
