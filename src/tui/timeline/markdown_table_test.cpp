/*
 * Draws small tables from markdown and compares the lines, or their decoded cells, with what is
 * expected, then calls the row parsing, measuring and width shrinking directly. The drawing tests
 * pass through renderTable, while the MarkdownTableRows tests need no styled text. Where writing
 * out the result by hand is impractical, a slower reference gives it: a table drawn wide and then
 * truncated, or widths shrunk one cell at a time. Each cell has a blank on both sides, so n
 * columns take their widths plus 3n - 1 cells.
 */
#include "tui/timeline/markdown_table.h"

#include <algorithm>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "text/cellgrid.h"
#include "text/lines.h"
#include "text/truncate.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/timeline/markdown_test_support.h"

namespace ozmira::tui {
namespace {

using markdown_testing::rgb;
using markdown_testing::shown;
using testing_cells::cellOf;

std::vector<std::string> renderTable(std::string_view markdown, int w, text::Color body = colorText) {
  const std::vector<std::string_view> lines = text::splitLines(markdown);
  // A line that is no row would end the table early and go undrawn. That is reported here, but the
  // drawing still goes on.
  EXPECT_EQ(collectMarkdownTable(lines, 0).next, lines.size());
  return renderMarkdownTable(lines, 0, w, body);
}

class MarkdownTable : public markdown_testing::TrueColorTest {};

TEST_F(MarkdownTable, AlignsColumnsByTheSeparator) {
  EXPECT_EQ(shown(renderTable("| Name | Qty | Note |\n"
                              "|:-----|----:|:----:|\n"
                              "| apple | 3 | fresh |\n"
                              "| kiwi | 12 | a \\| b |",
                              40)),
            (std::vector<std::string>{
                " Name  │ Qty │ Note",
                "───────┼─────┼───────",
                " apple │   3 │ fresh",
                " kiwi  │  12 │ a | b",
            }));
}

TEST_F(MarkdownTable, CentresWithTheExtraBlankAfter) {
  // "ab" in a column of 4 leaves two blanks, one on each side, after the cell's own leading blank.
  // In the column of 5 below, the third blank goes to the right, so the text starts at the same
  // cell.
  EXPECT_EQ(shown(renderTable("| wide |\n|:-:|\n| ab |", 20))[2], "  ab");
  EXPECT_EQ(shown(renderTable("| wider |\n|:-:|\n| ab |", 20))[2], "  ab");
}

TEST_F(MarkdownTable, ColumnsPastTheSeparatorAreLeftAligned) {
  // The separator has two cells for three columns, so the third has no entry in `alignments` and
  // must fall back to left.
  EXPECT_EQ(shown(renderTable("| aaa | bbb | ccc |\n|--:|---|\n| 1 | 2 | 3 |", 40))[2], "   1 │ 2   │ 3");
}

TEST_F(MarkdownTable, ALongerRowAddsAColumn) {
  // The third column exists only because the body row was measured before the header was drawn, so
  // the header and the rule reach it too. Expected lines carry no trailing blanks.
  EXPECT_EQ(shown(renderTable("| a | b |\n|---|---|\n| 1 | 2 | 3 |", 40)),
            (std::vector<std::string>{" a │ b │", "───┼───┼───", " 1 │ 2 │ 3"}));
}

// Three columns of 10 at w = 20 shrink the first widest column each step
// down to 4, 4, 4 (12 = 20 - 3 * 3 + 1); at w = 30 to 7, 7, 8.
TEST_F(MarkdownTable, ShrinksTheFirstWidestColumnFirst) {
  const std::string wide = "| aaaaaaaaaa | bbbbbbbbbb | cccccccccc |\n|---|---|---|";
  EXPECT_EQ(shown(renderTable(wide, 20)), (std::vector<std::string>{" a... │ b... │ c...", "──────┼──────┼──────"}));
  EXPECT_EQ(shown(renderTable(wide, 30)),
            (std::vector<std::string>{" aaaa... │ bbbb... │ ccccc...", "─────────┼─────────┼──────────"}));
}

TEST_F(MarkdownTable, BelowTheFloorOfFourEveryLineIsCutToTheWidth) {
  const std::vector<std::string> lines =
      renderTable("| aaaaaaaaaa | bbbbbbbbbb | cccccccccc |\n|---|---|---|\n| 1 | 2 | 3 |", 10);
  // Three columns at the floor need 12 + 8 = 20 cells. The cut to 10 keeps the first column and
  // its rule, 7 cells, and leaves 3 for the "...".
  EXPECT_EQ(shown(lines), (std::vector<std::string>{" a... │...", "──────┼...", " 1    │..."}));
  for (const std::string& line : lines) EXPECT_LE(text::stringWidth(line), 10);
}

// A table of many columns draws, cell for cell and style for style, what
// its whole rows cut to the width would show: with cells under the floor
// of four, its columns are as wide at any width.
TEST_F(MarkdownTable, ColumnsPastTheWidthChangeNothingDrawn) {
  std::string markdown = "|", separator = "|", row = "|";
  for (int j = 0; j < 200; ++j) {
    // Rendered header cells are 2 wide and body cells 1, so no column is ever shrunk and only the
    // final cut depends on w.
    markdown += " **h" + std::to_string(j % 10) + "** |";
    separator += j % 3 == 0 ? "---:|" : "---|";
    row += " `" + std::to_string(j % 7) + "` |";
  }
  markdown += "\n" + separator + "\n" + row + "\n" + row;
  // 200 columns of 2 take 999 cells, so nothing is cut here and these lines can serve as the
  // reference.
  const auto whole = renderTable(markdown, 100000);
  // 1 is narrower than the "..." itself, and 5 ends right after the first column's rule.
  for (int w : {1, 5, 40, 333}) {
    const auto cut = renderTable(markdown, w);
    ASSERT_EQ(cut.size(), whole.size());
    for (size_t i = 0; i < cut.size(); ++i) {
      const text::CellGrid drawn = text::decodeCells(cut[i]);
      const text::CellGrid expected = text::decodeCells(text::truncate(whole[i], w, "..."));
      // Must stop the test on a mismatch, since the loop below reads both grids up to this width.
      ASSERT_EQ(drawn.width(0), expected.width(0)) << "line " << i << " at " << w;
      for (int c = 0; c < drawn.width(0); ++c) {
        EXPECT_EQ(drawn.at(0, c).glyph, expected.at(0, c).glyph) << "line " << i << " at " << w << " cell " << c;
        EXPECT_TRUE(static_cast<const text::SgrAttributes&>(drawn.at(0, c)) == expected.at(0, c))
            << "line " << i << " at " << w << " cell " << c;
      }
    }
  }
}

TEST_F(MarkdownTable, WideCellsAreMeasuredInCells) {
  // The first column is 4 wide for two characters, and the emoji makes the second 2 wide, so the
  // rule has 6 and 4 dashes with the blanks.
  EXPECT_EQ(shown(renderTable("| 日本 | x |\n|---|---|\n| a | 😀 |", 40)),
            (std::vector<std::string>{" 日本 │ x", "──────┼────", " a    │ 😀"}));
}

TEST_F(MarkdownTable, Styles) {
  // The body colour differs from the header's, so a mix-up of the two would show.
  const std::vector<std::string> lines = renderTable("| Head |\n|---|\n| **body** |", 20, colorMuted);
  const text::CellGrid header = text::decodeCells(lines[0]);
  EXPECT_TRUE(cellOf(header, 0, "Head").bold);
  EXPECT_EQ(cellOf(header, 0, "Head").foreground, rgb(colorText));
  EXPECT_EQ(text::decodeCells(lines[1]).at(0, 0).foreground, rgb(colorBorder));
  const text::CellGrid body = text::decodeCells(lines[2]);
  EXPECT_EQ(cellOf(body, 0, "body").foreground, rgb(colorMuted));
  // Bold comes from the cell's own markup and is kept on top of the body colour.
  EXPECT_TRUE(cellOf(body, 0, "body").bold);

  const text::CellGrid two = text::decodeCells(renderTable("| a | b |\n|---|---|", 20)[0]);
  EXPECT_EQ(cellOf(two, 0, "│").foreground, rgb(colorBorder));
}

TEST(MarkdownTableRows, Tests) {
  EXPECT_TRUE(isMarkdownTableRow("| a |"));
  EXPECT_TRUE(isMarkdownTableRow("||"));
  EXPECT_FALSE(isMarkdownTableRow("| a"));
  EXPECT_FALSE(isMarkdownTableRow("a | b |"));
  EXPECT_FALSE(isMarkdownTableRow(""));

  EXPECT_TRUE(isMarkdownTableSeparator("|---|:--|--:|:-:|"));
  EXPECT_TRUE(isMarkdownTableSeparator("| - |"));
  EXPECT_FALSE(isMarkdownTableSeparator("|---||"));  // an empty cell
  EXPECT_FALSE(isMarkdownTableSeparator("|:::|"));
  EXPECT_FALSE(isMarkdownTableSeparator("|-x-|"));
  EXPECT_FALSE(isMarkdownTableSeparator("---|---"));
}

TEST(MarkdownTableRows, Split) {
  EXPECT_EQ(splitMarkdownTableRow("  | a | b |  "), (std::vector<std::string>{"a", "b"}));
  // The escaped "|" stays inside its cell, and the text after the last "|" counts as a cell even
  // with no closing one.
  EXPECT_EQ(splitMarkdownTableRow("| a \\| b | c"), (std::vector<std::string>{"a | b", "c"}));
  EXPECT_EQ(splitMarkdownTableRow("|"), (std::vector<std::string>{""}));
  EXPECT_EQ(splitMarkdownTableRow("| a || b |"), (std::vector<std::string>{"a", "", "b"}));
  // A backslash is dropped only before a "|".
  EXPECT_EQ(splitMarkdownTableRow("a\\b"), (std::vector<std::string>{"a\\b"}));
  EXPECT_EQ(splitMarkdownTableRow("| a | b \\| c | d |", 2), (std::vector<std::string>{"a", "b | c"}));
}

// Rows are measured in place; a cell is as wide as its inline render.
TEST(MarkdownTableRows, MeasuresEachColumnsWidestCell) {
  markdownTable table = startMarkdownTable("| h | head |", "|---|---|");
  // The separator's cells are 3 wide but are not measured, or the first column would be 3.
  EXPECT_EQ(table.widest, (std::vector<int>{1, 4}));
  // The link counts as 5, the width of its render, not the 6 of its source. The cell of tabs trims
  // to nothing, yet adds a sixth column at the minimum of 1.
  measureMarkdownTableRow(table, "  | **bold** | a \\| b | 日本 | `c` | [x](y) |\t\t| ");
  // The backslash is followed by a blank, so it escapes nothing and the cell is 4 wide.
  measureMarkdownTableRow(table, "| abc\\ |");
  measureMarkdownTableRow(table, "| x\ty |");
  EXPECT_EQ(table.widest, (std::vector<int>{6, 5, 4, 1, 5, 1}));  // a tab is four blanks
}

// The shrinking a cell at a time, as the rule reads.
std::vector<int> shrunkCellByCell(std::vector<int> widths, int w) {
  long long sum = 0;
  for (int width : widths) sum += width;
  while (sum > w - 3 * static_cast<long long>(widths.size()) + 1) {
    // max_element returns the first of equal columns, which is the tie rule being checked.
    const auto widest = std::max_element(widths.begin(), widths.end());
    // Once the widest is at 4 nothing shrinks further, even if the table does not fit. This also
    // ends the loop when w is negative.
    if (*widest <= 4) break;
    --*widest;
    --sum;
  }
  return widths;
}

TEST(MarkdownTableRows, ColumnWidthsShrinkAsCellByCell) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::vector<int> widest(1 + random() % 12);
    // Odd rounds keep widths within 1 to 6, around the floor of 4; even rounds go up to 40 and
    // need long shrinking.
    for (int& width : widest) width = 1 + static_cast<int>(random() % (round % 2 ? 6 : 40));
    const int w = static_cast<int>(random() % 160) - 10;
    ASSERT_EQ(markdownColumnWidths(widest, w), shrunkCellByCell(widest, w))
        << testing::PrintToString(widest) << " at " << w;
  }
}

TEST(MarkdownTableRows, CollectStopsAtTheFirstLineThatIsNoRow) {
  // An indented row still belongs to the table, and a second separator line is an ordinary body
  // row, whose "---" makes the column 3 wide. The row after "text" is not picked up again.
  const std::vector<std::string_view> lines = text::splitLines("| a |\n|:-:|\n| 1 |\n  | 2 |\n|---|\ntext\n| 3 |");
  const markdownTable table = collectMarkdownTable(lines, 0);
  EXPECT_EQ(table.header, (std::vector<std::string>{"a"}));
  EXPECT_EQ(table.alignments, (std::vector<text::Align>{text::Align::Center}));
  EXPECT_EQ(table.widest, (std::vector<int>{3}));
  EXPECT_EQ(table.next, 5u);
}

}  // namespace
}  // namespace ozmira::tui
