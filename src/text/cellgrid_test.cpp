/*
 * Decodes short literal texts and checks the glyphs, widths and attributes of the cells, including
 * the lookups outside the grid. The texts are written out as escapes, so the decoder is tested
 * without the renderer.
 */
#include "text/cellgrid.h"

#include <gtest/gtest.h>

namespace ozmira::text {
namespace {

TEST(DecodeCells, GlyphsAndAttributes) {
  const CellGrid grid = decodeCells("a\x1b[1;38;2;1;2;3mb\x1b[0mc");
  ASSERT_EQ(grid.height(), 1);
  ASSERT_EQ(grid.width(0), 3);
  EXPECT_EQ(grid.text(0), "abc");
  EXPECT_FALSE(grid.at(0, 0).bold);
  EXPECT_TRUE(grid.at(0, 1).bold);
  EXPECT_EQ(grid.at(0, 1).foreground, SgrColor::of(Color::rgb(1, 2, 3)));
  EXPECT_EQ(grid.at(0, 2).foreground, SgrColor{});
}

TEST(DecodeCells, WideAndCombiningClusters) {
  const CellGrid grid = decodeCells("日e\u0301\U0001F468\u200D\U0001F469|");
  // Two columns for "日", one for the accented e, two for the joined pair and one for the bar.
  ASSERT_EQ(grid.width(0), 6);
  EXPECT_EQ(grid.at(0, 0).glyph, "日");
  EXPECT_EQ(grid.at(0, 1).glyph, "");
  EXPECT_EQ(grid.at(0, 2).glyph, "e\u0301");
  EXPECT_EQ(grid.at(0, 3).glyph, "\U0001F468\u200D\U0001F469");
  EXPECT_EQ(grid.at(0, 5).glyph, "|");
}

TEST(DecodeCells, ZeroWidthJoinsTheWideCellNotItsRightHalf) {
  // The escape between them splits the mark from its base, so it arrives as a zero-width segment
  // of its own.
  const CellGrid grid = decodeCells("日\x1b[0m\u0301");
  EXPECT_EQ(grid.at(0, 0).glyph, "日\u0301");
  EXPECT_EQ(grid.at(0, 1).glyph, "");
}

TEST(DecodeCells, RowsCarryTheState) {
  const CellGrid grid = decodeCells("\x1b[4ma\r\nb\n\x1b[24mc\n");
  // Three line ends make four rows, the last one empty.
  ASSERT_EQ(grid.height(), 4);
  EXPECT_TRUE(grid.at(0, 0).underline);
  EXPECT_TRUE(grid.at(1, 0).underline);
  EXPECT_FALSE(grid.at(2, 0).underline);
  EXPECT_EQ(grid.width(3), 0);
  EXPECT_EQ(grid.text(), "a\nb\nc\n");
}

TEST(DecodeCells, SkipsOtherEscapesAndControls) {
  // The hyperlink and the erase are escapes; the tab and the bell are controls, so neither
  // advances a column.
  const CellGrid grid = decodeCells("\x1b]8;;x\x1b\\a\tb\x1b[2Kc\x07");
  EXPECT_EQ(grid.text(0), "abc");
}

TEST(DecodeCells, OutsideTheGridIsBlank) {
  const CellGrid grid = decodeCells("ab");
  EXPECT_EQ(grid.at(0, 5).glyph, " ");
  EXPECT_EQ(grid.at(-1, 0).glyph, " ");
  // A row past the end gives default colours as well as a blank glyph.
  EXPECT_EQ(grid.at(3, 0).foreground, SgrColor{});
  EXPECT_EQ(grid.width(7), 0);
  EXPECT_EQ(grid.text(7), "");
}

}  // namespace
}  // namespace ozmira::text
