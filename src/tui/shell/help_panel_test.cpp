/*
 * Draws the help panel at chosen terminal sizes, decodes the styled text into a grid of cells and
 * checks glyphs, columns and colours there. The fixture's screen() sets size and mode on one
 * model, so the panel tests differ only in the size they ask for. Expected columns are sums of the
 * panel's left edge, three cells of border and padding, and the cell widths. Two further tests go
 * through modalView and Model::View to check when the panel is shown.
 */
#include "tui/shell/help_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/sgr.h"
#include "text/width.h"
#include "tui/state/model.h"
#include "tui/modal_view.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"

namespace ozmira::tui {
namespace {

using testing_cells::columnOf;

class HelpPanel : public testing::Test {
 protected:
  // The colour checks compare cells with exact palette colours, so each test fixes the profile
  // before it draws.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  text::CellGrid screen(int64_t width, int64_t height) {
    m.width = width;
    m.height = height;
    m.mode = modeHelp;
    return text::decodeCells(helpModalView(m));
  }

  // The first row showing `needle`, or -1.
  static int rowOf(const text::CellGrid& grid, std::string_view needle) {
    for (int r = 0; r < grid.height(); ++r)
      if (columnOf(grid, r, needle) >= 0) return r;
    return -1;
  }

  Model m;
};

// 41 rows is the one-column side of the switch; the next test takes one row less and gets two
// columns.
TEST_F(HelpPanel, TallPanelListsTheCommandsInOneColumn) {
  // A panel of 102 x 31; the keys line is wider than the body and wraps,
  // so the frame grows by a row and centres one row higher.
  const text::CellGrid grid = screen(120, 41);
  EXPECT_EQ(grid.at(4, 9).glyph, "╭");
  EXPECT_EQ(columnOf(grid, 6, "Commands & Shortcuts"), 12);
  EXPECT_EQ(columnOf(grid, 7, "Everything remains keyboard-first and mouse-friendly"), 12);
  // The twenty commands fill rows 9 to 28, in table order, so the mouse line on row 30 follows one
  // row of space.
  for (size_t i = 0; i < helpCommandTable.size(); ++i) {
    const int row = 9 + static_cast<int>(i);
    EXPECT_EQ(columnOf(grid, row, helpCommandTable[i].command), 12) << i;
    EXPECT_EQ(columnOf(grid, row, helpCommandTable[i].description), 26) << i;
  }
  EXPECT_EQ(columnOf(grid, 30, "Mouse  click chains"), 12);
  EXPECT_EQ(columnOf(grid, 31, "Keys   esc stop"), 12);
  const text::Cell& command = grid.at(9, 12);
  EXPECT_TRUE(command.bold);
  EXPECT_EQ(command.foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(testing_cells::cellOf(grid, 9, "Attach a project").foreground, text::SgrColor::of(colorMuted));
}

TEST_F(HelpPanel, ShorterPanelUsesTwoColumns) {
  // The cells and the gap fill the body: 46 + 3 + 47 = 96, which is 102 less three cells on each
  // side.
  const text::CellGrid grid = screen(120, 40);  // panel 102 x 30: left cell 46, right 47
  for (int i = 0; i < 10; ++i) {
    const int row = 10 + i;
    EXPECT_EQ(columnOf(grid, row, helpCommandTable[static_cast<size_t>(i)].command), 12) << i;
    // The right column starts at table entry 10, so entries 0 and 10 share row 10.
    EXPECT_EQ(columnOf(grid, row, helpCommandTable[static_cast<size_t>(i) + 10].command), 12 + 46 + 3) << i;
  }
  EXPECT_EQ(columnOf(grid, 10, "Attach a project"), 12 + 13);
  EXPECT_EQ(columnOf(grid, 10, "Browse grouped"), 12 + 46 + 3 + 13);
  // This layout has its own shorter key line, so the one-column "Mouse" line must be absent.
  EXPECT_EQ(columnOf(grid, 21, "Esc×2 stop · Ctrl+O tools"), 12);
  EXPECT_EQ(testing_cells::cellOf(grid, 21, "Esc×2").foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(rowOf(grid, "Mouse  click"), -1);
  EXPECT_EQ(columnOf(grid, 32, "enter / esc close"), 12);
}

TEST_F(HelpPanel, NarrowScreenCutsCommandsToTheirColumn) {
  // A panel of 56 x 18 (the subtitle wraps, so one row taller): cells of 24
  // and 23 with command columns of 9.
  const text::CellGrid grid = screen(60, 24);
  EXPECT_EQ(grid.at(1, 2).glyph, "╭");
  EXPECT_EQ(columnOf(grid, 7, "/resume"), 5);
  // 24/3 is 8, which the clamp raises to 9: eight cells of command and a blank. "/attachments" is
  // cut to "/atta...", while the seven cells of "/resume" stay whole.
  EXPECT_EQ(columnOf(grid, 12, "/atta... Review"), 5);
  EXPECT_EQ(columnOf(grid, 7, "/acti... Browse"), 5 + 24 + 3);
}

TEST(CompactCommandLine, IsExactlyItsWidth) {
  // 20 and 24 fall under the command column's lower bound, 46 and above over its upper one.
  // Escapes are stripped first, as only visible cells count.
  for (int width : {20, 24, 46, 47, 80}) {
    const std::string line = compactCommandLine("/attachments", "Review details or remove pending attachments", width);
    EXPECT_EQ(text::stringWidth(text::strip(line)), width) << width;
  }
  // Between the bounds: 30/3 gives a column of 10, "Detach" takes 6, and 14 blanks fill the rest.
  EXPECT_EQ(text::strip(compactCommandLine("/new", "Detach", 30)), "/new      Detach" + std::string(14, ' '));
}

TEST_F(HelpPanel, EveryModeWithoutAPanelOfItsOwnShowsHelp) {
  m.width = 120;
  m.height = 40;
  // The casts put plain numbers into the mode, so the fallback is tested as well as modeHelp.
  for (int64_t mode : {int64_t{modeHelp}, int64_t{42}, int64_t{-1}}) {
    m.mode = static_cast<tui::mode>(mode);
    EXPECT_EQ(modalView(m), helpModalView(m)) << mode;
  }
}

TEST_F(HelpPanel, ViewShowsOnlyThePanelWhileOneIsOpen) {
  m.width = 120;
  m.height = 40;
  m.status = "Ready";
  m.mode = modeHelp;
  const text::CellGrid grid = text::decodeCells(m.View());
  ASSERT_EQ(grid.height(), 40);
  for (int r = 0; r < 40; ++r) EXPECT_EQ(grid.width(r), 120) << r;
  EXPECT_EQ(rowOf(grid, "Commands & Shortcuts"), 7);
  // The header and the empty chain's card belong to the main screen, so finding either would mean
  // it was drawn along with the panel.
  EXPECT_EQ(rowOf(grid, "ozmira code"), -1);
  EXPECT_EQ(rowOf(grid, "Ready when you are"), -1);
}

}  // namespace
}  // namespace ozmira::tui
