/*
 * Compares padding, screen fitting, line cutting, edge joining and indentation with exact strings,
 * trailing blanks included. Styled input is checked through stripped text, and for fitScreen also
 * through decoded cells.
 */
#include "tui/kit/text_fit.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/style.h"

namespace ozmira::tui {
namespace {

// A tab counts as four cells here, so the last case adds two blanks to reach 6. In the two-line
// case the widest line has 3 cells, so one blank is added at the very end.
TEST(PadRight, PadsToBlockWidthAndNeverCuts) {
  EXPECT_EQ(padRight("ab", 5), "ab   ");
  EXPECT_EQ(padRight("日本", 5), "日本 ");
  EXPECT_EQ(padRight("abcdef", 3), "abcdef");
  EXPECT_EQ(padRight("abc\na", 4), "abc\na ");
  EXPECT_EQ(padRight("", 2), "  ");
  EXPECT_EQ(padRight("\t", 6), "      ");
}

struct FitCase {
  std::string name, view;
  int width, height;
  std::string want;
};

class FitScreen : public testing::TestWithParam<FitCase> {};

TEST_P(FitScreen, ExactSize) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fitScreen(c.view, c.width, c.height), c.want);
}

// Each non-empty result is a full rectangle. In TabsExpanded the tab gives four blanks, the letter
// takes one cell and one blank of padding completes 6. In WideCutLeavesABlank two characters take
// 4 of the 5 cells and the third would need two.
INSTANTIATE_TEST_SUITE_P(Cases, FitScreen,
                         testing::Values(FitCase{"DropsLinesAndPads", "a\nb\nc", 2, 2, "a \nb "},
                                         FitCase{"AddsLines", "a", 3, 3, "a  \n   \n   "},
                                         FitCase{"CutsWithoutTail", "abcdef", 4, 1, "abcd"},
                                         FitCase{"WideCutLeavesABlank", "日本語", 5, 1, "日本 "},
                                         FitCase{"TabsExpanded", "\tx", 6, 1, "    x "},
                                         FitCase{"ZeroWidth", "abc", 0, 2, ""},
                                         FitCase{"ZeroHeight", "abc", 3, 0, ""}),
                         [](const auto& info) { return info.param.name; });

TEST(FitScreen, KeepsStylesAcrossTheCut) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const std::string styled = text::Style().bold(true).render("abcdef") + "\nplain";
  const std::string fitted = fitScreen(styled, 3, 2);
  EXPECT_EQ(text::strip(fitted), "abc\npla");
  const text::CellGrid grid = text::decodeCells(fitted);
  EXPECT_TRUE(grid.at(0, 2).bold);
  EXPECT_FALSE(grid.at(1, 0).bold);  // the reset after the cut still applies
}

TEST(CutLines, EachLineCutNonePadded) {
  // All cases use width 4. The empty line in the middle survives as an empty line, and two wide
  // characters fill the width exactly.
  const std::pair<std::string, std::string> cases[] = {
      {"abcdef\nab\n\nabcd", "abcd\nab\n\nabcd"},
      {"日本語x", "日本"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(cutLines(in, 4), want) << in;
  const std::string styled = text::Style().bold(true).render("abcdef");
  EXPECT_EQ(text::strip(cutLines(styled, 3)), "abc");
}

struct EdgesCase {
  std::string name, left, right;
  int width;
  std::string want;
};

class JoinEdges : public testing::TestWithParam<EdgesCase> {};

TEST_P(JoinEdges, OneLine) {
  const EdgesCase& c = GetParam();
  EXPECT_EQ(joinEdges(c.left, c.right, c.width), c.want);
}

// RightCutToHalf limits the right end to 10 / 2 = 5 cells, two letters and the dots. LeftCutToRest
// leaves 10 - 2 - 1 = 7 cells for the left. LeftKeepsOneCellFree leaves 6 - 3 - 1 = 2, too few
// even for the dots, so the left end vanishes.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinEdges,
    testing::Values(EdgesCase{"Gap", "left", "right", 20, "left" + std::string(11, ' ') + "right"},
                    EdgesCase{"ZeroWidth", "left", "right", 0, ""},
                    EdgesCase{"RightCutToHalf", "l", "abcdefghijkl", 10, "l    ab..."},
                    EdgesCase{"LeftCutToRest", "abcdefghijkl", "xy", 10, "abcd... xy"},
                    EdgesCase{"LeftKeepsOneCellFree", "abc", "def", 6, "   def"},
                    EdgesCase{"EmptyRight", "abc", "", 5, "abc  "}),
    [](const auto& info) { return info.param.name; });

// The empty middle line is indented as well, while an empty text gains nothing.
TEST(IndentBlock, EveryLine) {
  EXPECT_EQ(indentBlock("a\n\nb", 2), "  a\n  \n  b");
  EXPECT_EQ(indentBlock("a", 0), "a");
  EXPECT_EQ(indentBlock("a", -1), "a");
  EXPECT_EQ(indentBlock("", 3), "");
}

}  // namespace
}  // namespace ozmira::tui
