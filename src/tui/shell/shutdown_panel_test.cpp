/*
 * Tests the shutdown panel's rectangle as plain numbers and its drawing as decoded screen cells.
 * The fixture's screen() stores a size in the model and renders it; the cases then compare whole
 * panels, or single cells for colour and clipping. Cells are addressed as row, then column, and
 * the body starts five rows below and three columns right of the panel's corner unless the
 * subtitle wraps.
 */
#include "tui/shell/shutdown_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::columnOf;
using testing_cells::rectRows;

class ShutdownPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  text::CellGrid screen(int width, int height) {
    m.width = width;
    m.height = height;
    m.mode = modeShutdown;
    return text::decodeCells(shutdownModalView(m));
  }

  Model m;
};

TEST(ShutdownModalGeometry, LowersTheDefaultRectangleAndCentresIt) {
  struct Case {
    int width, height;
    modalRect rect;
  };
  // Rectangles read column, row, width, height. On 200 x 60 both limits apply, and centring gives
  // (200 - 70) / 2 = 65 and (60 - 18) / 2 = 21. On 80 x 24 the width of 66 is already under 70 and
  // is kept.
  const Case cases[] = {
      {200, 60, {65, 21, 70, 18}},
      {80, 24, {7, 3, 66, 18}},
      {50, 20, {2, 2, 46, 16}},
      {30, 10, {0, 2, 34, 6}},  // wider than the screen: from its left edge
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shutdownModalGeometryFor(c.width, c.height), c.rect) << c.width << "x" << c.height;
  }
}

TEST_F(ShutdownPanelTest, GoldenAtTwoSizes) {
  // The explanation wraps at words inside the body; every line is centred
  // in the width of the widest.
  const std::vector<std::string> large = {
      "╭────────────────────────────────────────────────────────────────────╮",
      "│                                                                    │",
      "│  System                                                            │",
      "│  Explicit confirmation is required                                 │",
      "│                                                                    │",
      "│                      Shut down Ozmira?                             │",
      "│                                                                    │",
      "│  This stops the shared Ozmira daemon and disconnects every         │",
      "│                        attached TUI.                               │",
      "│                                                                    │",
      "│             Enter  Shut Down       Esc  Cancel                     │",
      "│                                                                    │",
      "│                                                                    │",
      "│                                                                    │",
      "│                                                                    │",
      "│  y / enter confirm   n / esc cancel                                │",
      "│                                                                    │",
      "╰────────────────────────────────────────────────────────────────────╯",
  };
  // The body has 70 - 6 = 64 cells. The text up to "every" takes 57 and "attached" would make it
  // 66, so it moves down and is centred in 57: (57 - 13) / 2 = 22 blanks.
  EXPECT_EQ(rectRows(screen(200, 60), 65, 21, 70, 18), large);
  const std::vector<std::string> small = {
      "╭────────────────────────────────────────────╮",
      "│                                            │",
      "│  System                                    │",
      "│  Explicit confirmation is required         │",
      "│                                            │",
      "│             Shut down Ozmira?              │",
      "│                                            │",
      "│  This stops the shared Ozmira daemon and   │",
      "│      disconnects every attached TUI.       │",
      "│                                            │",
      "│    Enter  Shut Down       Esc  Cancel      │",
      "│                                            │",
      "│                                            │",
      "│  y / enter confirm   n / esc cancel        │",
      "│                                            │",
      "╰────────────────────────────────────────────╯",
  };
  // With 40 cells the first line ends at "and" after 39. The buttons take 20 + 3 + 15 = 38 cells,
  // so they still fit whole.
  EXPECT_EQ(rectRows(screen(50, 20), 2, 2, 46, 16), small);
}

TEST_F(ShutdownPanelTest, ColoursOfTheQuestionAndTheButtons) {
  const text::CellGrid grid = screen(80, 24);  // the body starts at (10, 8)
  const text::Cell& question = cellOf(grid, 8, "Shut down Ozmira?");
  EXPECT_TRUE(question.bold);
  EXPECT_EQ(question.foreground, text::SgrColor::of(colorRed));
  EXPECT_EQ(cellOf(grid, 10, "This stops").foreground, text::SgrColor::of(colorMuted));

  const int confirm = columnOf(grid, 13, "Enter  Shut Down");
  // Columns left of the label are read below, so a missing label (-1) must stop the test here.
  ASSERT_GE(confirm, 2);
  EXPECT_EQ(grid.at(13, confirm).foreground, text::SgrColor::of(colorDarkBackground));
  EXPECT_GE(testing_cells::leastContrast(grid.at(13, confirm)), 3.0);
  // The label has 16 characters, so these are the first padding cell, the first letter and the
  // last padding cell: the red must cover the padding too.
  for (int col : {confirm - 2, confirm, confirm + 15 + 2}) {
    EXPECT_EQ(grid.at(13, col).background, text::SgrColor::of(colorRed)) << col;
  }
  EXPECT_EQ(grid.at(13, confirm + 18).background, text::SgrColor());  // the three blanks between
  const int cancel = columnOf(grid, 13, "Esc  Cancel");
  // From the first letter: 16 of label, 2 of right padding, 3 between the buttons and 2 of left
  // padding, 23 in all.
  EXPECT_EQ(cancel, confirm + 16 + 2 + 3 + 2);
  EXPECT_EQ(grid.at(13, cancel).foreground, text::SgrColor::of(colorText));
  EXPECT_GE(testing_cells::leastContrast(grid.at(13, cancel)), 3.0);
  // "Esc  Cancel" has 11 characters, so its last is at offset 10 and its padding ends at 12;
  // offset 13 is already outside the button.
  for (int col : {cancel - 2, cancel, cancel + 10 + 2}) {
    EXPECT_EQ(grid.at(13, col).background, text::SgrColor::of(colorSelectionBackground)) << col;
  }
  EXPECT_EQ(grid.at(13, cancel + 13).background, text::SgrColor());
}

TEST_F(ShutdownPanelTest, TheNarrowestPanelCutsTheButtonsToItsBody) {
  // A panel of 34 x 18 with a body of 28 cells. The subtitle wraps as in
  // every panel, so the frame is one row taller and centred at row 2; the
  // explanation takes three lines and the buttons are cut, each one line.
  const text::CellGrid grid = screen(34, 24);
  // The frame has 19 rows, 2 to 20, and fills all 34 columns, so its left border is column 0.
  EXPECT_EQ(grid.at(2, 0).glyph, "╭");
  EXPECT_EQ(grid.at(20, 0).glyph, "╰");
  EXPECT_EQ(columnOf(grid, 10, "This stops the shared Ozmira"), 3);
  EXPECT_EQ(columnOf(grid, 11, "daemon and disconnects every"), 3);
  EXPECT_EQ(columnOf(grid, 12, "attached TUI."), 3 + 7);
  // Two cells of padding and these 26 characters use up the 28 cells of the body, so the cut falls
  // right after "Esc".
  EXPECT_EQ(columnOf(grid, 14, "Enter  Shut Down       Esc"), 3 + 2);
  EXPECT_EQ(grid.at(14, 31).glyph, " ");  // the padding before the border stays
  EXPECT_EQ(grid.at(14, 33).glyph, "│");
  // Cut, not wrapped: the rest of the second button must not turn up on the row below.
  EXPECT_EQ(columnOf(grid, 15, "Cancel"), -1);
}

}  // namespace
}  // namespace ozmira::tui
