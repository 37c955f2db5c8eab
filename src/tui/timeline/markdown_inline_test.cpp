/*
 * Renders markdown and looks at the result in two ways: stripped of styling for the text shown,
 * and decoded into cells for the colour and attributes at a column. Several style tests rest on
 * the order of the passes, where a finished span is hidden behind a key from the later ones. The
 * last two go for size and stepping: more spans than one key character can number, and a render
 * cut into single steps.
 */
#include "tui/timeline/markdown_inline.h"

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::rgb;
using testing_cells::cellOf;

struct InlineCase {
  std::string markdown, shown;
};

class InlineText : public markdown_testing::TrueColorTestWithParam<InlineCase> {};

TEST_P(InlineText, Shows) { EXPECT_EQ(text::strip(renderInlineMarkdown(GetParam().markdown)), GetParam().shown); }

// The code pass runs first and leaves a key in the span's place, so asterisks inside backticks
// never reach the bold pass. 2 * 3 * 4 loses its asterisks but keeps the blanks on both sides of
// them, hence two blanks between the digits.
INSTANTIATE_TEST_SUITE_P(
    Spans, InlineText,
    ::testing::Values(InlineCase{"plain words", "plain words"}, InlineCase{"run `make test` now", "run make test now"},
                      InlineCase{"`**not bold**`", "**not bold**"},
                      InlineCase{"[docs](https://x.io/a)", "docs (https://x.io/a)"},
                      InlineCase{"see (https://x.io)", "see (https://x.io)"},
                      InlineCase{"***both***", "both"}, InlineCase{"**mixed__", "mixed"},
                      InlineCase{"__under__", "under"}, InlineCase{"2 * 3 * 4", "2  3  4"},
                      InlineCase{"~~gone~~", "gone"}, InlineCase{"**unclosed", "**unclosed"},
                      InlineCase{"a `lone backtick", "a `lone backtick"}, InlineCase{"a ** b", "a ** b"},
                      InlineCase{"tab\there", "tab    here"}, InlineCase{"\x1b[31mred\x1b[0m\x07", "red"},
                      InlineCase{"日本 **語** 😀", "日本 語 😀"}, InlineCase{"", ""}));

class InlineStyles : public markdown_testing::TrueColorTest {};

TEST_F(InlineStyles, CodeSpanIsOrangeOnTheDarkBackground) {
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("a `x` b"));
  EXPECT_EQ(cellOf(grid, 0, "x").foreground, rgb(colorOrange));
  EXPECT_EQ(cellOf(grid, 0, "x").background, rgb(colorDarkBackground));
  EXPECT_EQ(cellOf(grid, 0, "b").foreground, text::SgrColor{});
}

TEST_F(InlineStyles, LinkIsStyledOnceAsTextAndTarget) {
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("[docs](https://x.io) end"));
  // Four letters, a blank and 14 characters of target with its parentheses make 19 columns.
  for (int col = 0; col < 19; ++col) {  // "docs (https://x.io)"
    EXPECT_EQ(grid.at(0, col).foreground, rgb(colorBlue)) << col;
    EXPECT_TRUE(grid.at(0, col).underline) << col;
  }
  EXPECT_FALSE(cellOf(grid, 0, "end").underline);
}

TEST_F(InlineStyles, BareAddressLeavesParenthesesButTakesAFullStop) {
  // The first address fills columns 1 to 12, its parenthesis column 13; the second starts at 15
  // and is 12 long, which puts the full stop at 27.
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("(https://x.io) https://y.io."));
  EXPECT_FALSE(grid.at(0, 0).underline);
  EXPECT_TRUE(grid.at(0, 1).underline);
  EXPECT_FALSE(grid.at(0, 13).underline);  // ")"
  EXPECT_TRUE(grid.at(0, 27).underline);   // the final "."
  EXPECT_EQ(grid.at(0, 27).glyph, ".");
}

TEST_F(InlineStyles, EmphasisAttributes) {
  // The passes take three asterisks before two and two before one; the negative checks below show
  // that bold and italic don't spill into each other.
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("***both*** **bold** *ital* ~~gone~~"));
  EXPECT_TRUE(cellOf(grid, 0, "both").bold);
  EXPECT_TRUE(cellOf(grid, 0, "both").italic);
  EXPECT_TRUE(cellOf(grid, 0, "bold").bold);
  EXPECT_FALSE(cellOf(grid, 0, "bold").italic);
  EXPECT_TRUE(cellOf(grid, 0, "ital").italic);
  EXPECT_FALSE(cellOf(grid, 0, "ital").bold);
  EXPECT_TRUE(cellOf(grid, 0, "gone").strikethrough);
  EXPECT_EQ(cellOf(grid, 0, "gone").foreground, rgb(colorDim));
}

TEST_F(InlineStyles, ItalicBetweenAsterisksAroundANumber) {
  // The italic span is the 3 with a blank on each side, columns 2 to 4 of what is shown.
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("2 * 3 * 4"));
  EXPECT_FALSE(grid.at(0, 0).italic);
  EXPECT_TRUE(grid.at(0, 3).italic);  // "3"
  EXPECT_FALSE(grid.at(0, 6).italic);
}

// The outer span goes on after an inner span's own reset.
TEST_F(InlineStyles, BoldAroundACodeSpanStaysBoldAfterIt) {
  // The code span is already a key when the bold pass matches. It is restored before the bold
  // style is applied, so that style can reopen after the inner reset.
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("**see `x` here** after"));
  EXPECT_EQ(grid.text(0), "see x here after");
  EXPECT_TRUE(cellOf(grid, 0, "see").bold);
  EXPECT_EQ(cellOf(grid, 0, "x").foreground, rgb(colorOrange));
  EXPECT_TRUE(cellOf(grid, 0, "here").bold);
  EXPECT_FALSE(cellOf(grid, 0, "after").bold);
}

TEST_F(InlineStyles, AddressInsideALinkIsPartOfTheLink) {
  const text::CellGrid grid = text::decodeCells(renderInlineMarkdown("[https://a.io](https://b.io)"));
  ASSERT_EQ(grid.text(0), "https://a.io (https://b.io)");
  for (int col = 0; col < grid.width(0); ++col) {
    EXPECT_EQ(grid.at(0, col).foreground, rgb(colorBlue)) << col;
    EXPECT_TRUE(grid.at(0, col).underline) << col;
  }
}

// Thousands of spans on one line outnumber the private-use characters a
// placeholder is made of; every span still comes back in its place.
TEST_F(InlineStyles, ManySpansOnOneLine) {
  std::string markdown, want;
  // Span 6399 is the last whose key has one character; 6400 takes two, for 0 and 1, read back as 0
  // + 1 * 6400.
  for (int i = 0; i < 7000; ++i) {
    markdown += "`" + std::to_string(i) + "` ";
    want += std::to_string(i) + " ";
  }
  EXPECT_EQ(text::strip(renderInlineMarkdown(markdown)), want);
}

// Stepped a span at a time, the render gives the text of a render at once,
// spans nested and unclosed ones included.
TEST_F(InlineStyles, RenderedAStepAtATimeItIsTheRenderAtOnce) {
  std::string text;
  for (int i = 0; i < 300; ++i) {
    text += "**bold `code " + std::to_string(i) + "` on** *it* [link](https://x.io/" + std::to_string(i) +
            ") ~~gone~~ ***both*** __u__ 2 * 3 ";
  }
  text += "` **unclosed ~~ [x](";
  inlineMarkdownRender render(text);
  // A default time_point is the clock's epoch, already past, so each call stops after one piece of
  // work. The count starts at 1 for the last call, which returns true and ends the loop uncounted.
  int steps = 1;
  while (!render.step(inlineMarkdownRender::clock::time_point())) ++steps;
  EXPECT_EQ(render.take(), renderInlineMarkdown(text));
  // Each round has six spans besides the italic ones, 1800 in all; the italic ones take the steps
  // past 2000.
  EXPECT_GT(steps, 2000);
}

}  // namespace
}  // namespace ozmira::tui
