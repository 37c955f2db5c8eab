/*
 * Tests the rows at two levels: plain rows are compared as exact strings, styled rows either
 * stripped of their escapes or decoded into a cell grid, where colour and weight can be read per
 * cell. The shared 30-cell text is longer than the rows it is put into, so a cut or a marquee
 * shift shows. The fixture sets the colour profile before each styled test, because the grid
 * comparisons expect exact colours.
 */
#include "tui/kit/list_rows.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/width.h"
#include "tui/kit/palette.h"

namespace ozmira::tui {
namespace {

const std::string kThirty = "abcdefghijklmnopqrstuvwxyz0123";  // 30 cells

struct RowCase {
  std::string name, text, badge;
  int width, offset;
  std::string want;
};

class RowWithBadge : public testing::TestWithParam<RowCase> {};

TEST_P(RowWithBadge, Plain) {
  const RowCase& c = GetParam();
  EXPECT_EQ(rowWithBadge(c.text, c.badge, c.width, c.offset), c.want);
}

// BadgeFlushRight: 10 cells less 2 for the badge and 1 blank leave 7, so the text gets 3 blanks of
// padding before the separating one. BadgeCutsTheText: 20 - 5 - 1 = 14 cells, 11 letters and three
// dots.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowWithBadge,
    testing::Values(RowCase{"FitsNoBadge", "text", "", 10, 0, "text"},
                    RowCase{"CutNoBadge", kThirty, "", 10, 0, "abcdefg..."},
                    RowCase{"BadgeFlushRight", "text", "↓3", 10, 0, "text    ↓3"},
                    RowCase{"BadgeCutsTheText", kThirty, "badge", 20, 0, "abcdefghijk... badge"},
                    RowCase{"MarqueeOffset", kThirty, "", 10, 2, "cdefghijkl"},
                    RowCase{"NegativeOffset", kThirty, "", 10, -5, "abcdefg..."},
                    RowCase{"ZeroWidthCountsAsOne", "text", "", 0, 0, "t"}),
    [](const auto& info) { return info.param.name; });

TEST(RowWithBadgeParts, PrefixIsNeverCut) {
  // The prefix takes 4 cells and the badge with its blank 3, leaving 13 for the text: 10 letters
  // and three dots.
  EXPECT_EQ(rowWithBadgeParts("  ● ", kThirty, "↓2", 20, 0), "  ● abcdefghij... ↓2");
  EXPECT_EQ(rowWithBadgeParts("  ● ", "ab", "", 10, 0), "  ● ab    ");
  // The offset moves the text only; the prefix stays in place.
  EXPECT_EQ(rowWithBadgeParts("  ● ", kThirty, "", 10, 3), "  ● defghi");
  // The text keeps at least one cell, even when the prefix fills the row.
  EXPECT_EQ(rowWithBadgeParts("abcdef", "xyz", "", 4, 0), "abcdefx");
}

class SelectedRow : public testing::Test {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }
};

TEST_F(SelectedRow, ExactlyTheWidthWithTheBadgeAtTheEnd) {
  const std::string row = selectedRowWithBadge(kThirty, "badge", 20, false);
  EXPECT_EQ(text::strip(row), "abcdefghijk... badge");
  EXPECT_EQ(text::stringWidth(row), 20);
}

TEST_F(SelectedRow, UnselectedIsMuted) {
  const text::CellGrid grid = text::decodeCells(selectedRow("item", 8, false));
  EXPECT_EQ(grid.text(0), "item    ");
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(grid.at(0, c).foreground, text::SgrColor::of(colorMuted));
    EXPECT_EQ(grid.at(0, c).background, text::SgrColor{});
    EXPECT_FALSE(grid.at(0, c).bold);
  }
}

TEST_F(SelectedRow, SelectedIsBoldTextOnSelectionAcrossTheRow) {
  const text::CellGrid grid = text::decodeCells(selectedRow("item", 8, true));
  EXPECT_EQ(grid.width(0), 8);
  // The loop runs past the 4 letters, so the padding cells must carry the selection style as well.
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(grid.at(0, c).foreground, text::SgrColor::of(colorText)) << c;
    EXPECT_EQ(grid.at(0, c).background, text::SgrColor::of(colorSelectionBackground)) << c;
    EXPECT_TRUE(grid.at(0, c).bold) << c;
  }
}

TEST_F(SelectedRow, OffsetOnlyForTheSelectedRow) {
  EXPECT_EQ(text::strip(selectedRowWithBadge(kThirty, "", 10, false, 2)), "abcdefg...");
  EXPECT_EQ(text::strip(selectedRowWithBadge(kThirty, "", 10, true, 2)), "cdefghijkl");
  // After the 2-cell prefix the text has 8 cells, and the shift by 2 starts it at c.
  EXPECT_EQ(text::strip(selectedRowWithBadgeParts("> ", kThirty, "", 10, true, 2)), "> cdefghij");
  EXPECT_EQ(text::strip(selectedRowWithBadgeParts("> ", kThirty, "", 10, false, 2)), "> abcde...");
}

TEST_F(SelectedRow, NeverWiderThanTheRow) {
  // A prefix wider than the row is cut by the final fitting.
  EXPECT_EQ(text::strip(selectedRowWithBadgeParts("abcdef", "xyz", "", 4, false)), "abcd");
  // Each character is 2 cells wide, so a second one does not fit into 3, and the odd cell becomes
  // a blank.
  EXPECT_EQ(text::strip(selectedRowWithBadge("日本語", "", 3, false)), "日 ");
  EXPECT_EQ(text::strip(selectedRow("x", 0, false)), "x");
}

}  // namespace
}  // namespace ozmira::tui
