/*
 * Checks the joins and place() by comparing exact strings, blanks included, since the padding is
 * what makes each result a rectangle. Where styling or a frame is involved, the output is decoded
 * into a cell grid, so that positions and colours are checked without depending on the exact
 * escape sequences. Profiles are passed to render() explicitly, which keeps the process default
 * out of the results.
 */
#include "text/layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "text/lines.h"
#include "text/width.h"

namespace ozmira::text {
namespace {

TEST(JoinHorizontal, TopAligned) {
  // Widths are cells, not bytes: in the "three" row 日 fills two columns, so z lands in column 3
  // and the second row ends in a blank for it.
  struct Case {
    std::string name;
    std::vector<std::string> blocks;
    std::string out;
  } cases[] = {
      {"none", {}, ""},
      {"one", {"ab\nc"}, "ab\nc "},
      {"taller left", {"a\nb\nc", "xx"}, "axx\nb  \nc  "},
      {"taller right", {"ab\nc", "1\n2\n3"}, "ab1\nc 2\n  3"},
      {"three", {"a", "日\n本", "z"}, "a日z\n 本 "},
      {"empty block has no width", {"a", "", "b"}, "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(joinHorizontal(c.blocks), c.out) << c.name;
  EXPECT_EQ(joinHorizontal({"a", "b\nc"}), "ab\n c");
}

TEST(JoinVertical, AlignsInTheWidestWidth) {
  EXPECT_EQ(joinVertical(Align::Left, {"abc", "d"}), "abc\nd  ");
  EXPECT_EQ(joinVertical(Align::Center, {"abcd", "ab", "a"}), "abcd\n ab \n a  ");
  EXPECT_EQ(joinVertical(Align::Right, {"abc", "d\nef"}), "abc\n  d\n ef");
  // Spelling out the vector type selects the vector overload; the braced strings above use the
  // initializer_list one.
  EXPECT_EQ(joinVertical(Align::Left, std::vector<std::string>{}), "");
  EXPECT_EQ(joinVertical(Align::Left, std::vector<std::string>{"日", "a"}), "日\na ");
}

TEST(JoinHorizontal, StyledBlocksKeepTheirCells) {
  const Style left = Style().foreground(Color::hex("#FF453A")).padding(0, 1);
  const Style right = Style().background(Color::hex("#1C1C1E"));
  const std::string joined = joinHorizontal(
      {left.render("a\nb", ColorProfile::TrueColor), right.render("x", ColorProfile::TrueColor)});
  const CellGrid grid = decodeCells(joined);
  // The horizontal padding makes the left block 3 cells wide, so x is in column 3.
  EXPECT_EQ(grid.text(), " a x\n b  ");
  EXPECT_EQ(grid.at(0, 1).foreground, SgrColor::hex("#FF453A"));
  EXPECT_EQ(grid.at(0, 3).background, SgrColor::hex("#1C1C1E"));
  EXPECT_EQ(grid.at(0, 3).foreground, SgrColor{});
  // The filler under the shorter block is added after rendering, so it does not take on that
  // block's background.
  EXPECT_EQ(grid.at(1, 3).background, SgrColor{});
}

TEST(Place, CentresInABox) {
  // The block moves as a whole: in "block keeps its shape" both lines start at column (5 - 3) / 2
  // = 1, rather than each being centred by itself.
  struct Case {
    std::string name;
    int width, height;
    std::string block, out;
  } cases[] = {
      {"centre", 5, 3, "x", "     \n  x  \n     "},
      {"odd remainder goes right and down", 4, 4, "x", "    \n x  \n    \n    "},
      {"block keeps its shape", 5, 2, "a\nbbb", " a   \n bbb "},
      {"wider block starts at the left", 2, 1, "abcd", "abcd"},
      {"taller block starts at the top", 1, 1, "a\nb", "a\nb"},
      {"empty box", 0, 0, "", ""},
      {"negative box", -3, -3, "ab", "ab"},
      {"wide characters", 6, 1, "日本", " 日本 "},
  };
  for (const auto& c : cases) EXPECT_EQ(place(c.width, c.height, c.block), c.out) << c.name;
}

TEST(Place, HugeBoxIsCapped) {
  const std::string out = place(INT_MAX, 2, "x");
  // The lines are views into out, which therefore has to be a named variable.
  const auto lines = splitLines(out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(stringWidth(lines[0]), kMaxDimension);
}

TEST(Place, FramedPanelLandsWhereComputed) {
  // A 20x6 frame on a 31x11 screen starts at column 5, row 2.
  const std::string frame = Style().width(18).height(4).border(Border::rounded()).render("hi", ColorProfile::NoColor);
  // The border adds 2 to each dimension, giving 20x6, so the offsets are (31 - 20) / 2 = 5 and (11
  // - 6) / 2 = 2. The far corner is then at row 2 + 5 = 7, column 5 + 19 = 24, and the text starts
  // one cell in from the near corner.
  const CellGrid grid = decodeCells(place(31, 11, frame));
  ASSERT_EQ(grid.height(), 11);
  EXPECT_EQ(grid.at(2, 5).glyph, "╭");
  EXPECT_EQ(grid.at(7, 24).glyph, "╯");
  EXPECT_EQ(grid.at(3, 6).glyph, "h");
  for (int row = 0; row < 11; ++row) EXPECT_EQ(grid.width(row), 31);
}

}  // namespace
}  // namespace ozmira::text
