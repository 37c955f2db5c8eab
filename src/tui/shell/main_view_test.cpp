/*
 * Draws the whole main screen from a small model and checks where each band lands. The MainView
 * fixture holds one session with one finished chain, and screen() sizes the viewport from the same
 * geometry that mainView uses before it decodes the result into cells. Expected positions come
 * partly from mainGeometryFor and partly from fixed rows. The EmptyState tests call the card's
 * function directly and need no fixture.
 */
#include "tui/shell/main_view.h"

#include <gtest/gtest.h>

#include <string>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/sgr.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"

namespace ozmira::tui {
namespace {

using testing_cells::columnOf;

class MainView : public testing::Test {
 protected:
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.cwd = "/work/app";
    m.sessions = {testing_cells::session("s1", "c1", "Fix the parser")};
    m.chains = {testing_cells::chain("c1", "s1", "done", 1)};
    m.session = m.sessions[0];
    // The chain in view has no nodes yet, so a test that wants the timeline must add one.
    m.chainID = "c1";
    m.followTail = true;
    m.status = "Ready";
  }

  text::CellGrid screen(int64_t width, int64_t height) {
    m.width = width;
    m.height = height;
    const mainGeometry g = mainGeometryOf(m);
    // Width and height must be set before the geometry is taken, and the viewport sized after it,
    // since bodyView does not resize the viewport.
    m.viewport = widgets::Viewport(std::max(g.mainWidth - 4, 1), std::max(g.bodyHeight - 2, 1));
    m.viewport.setContent("timeline line one\ntimeline line two");
    return text::decodeCells(mainView(m));
  }

  Model m;
};

TEST_F(MainView, WideScreenHasEveryBand) {
  const text::CellGrid grid = screen(130, 40);
  ASSERT_EQ(grid.height(), 40);
  for (int r = 0; r < 40; ++r) EXPECT_EQ(grid.width(r), 130) << r;
  const mainGeometry g = mainGeometryFor(130, 40, 0);

  // rfind from position 0 can match only at the start of the row, so these are prefix checks.
  EXPECT_EQ(grid.text(0).rfind("◆ ozmira code  app  ›  Fix the parser", 0), 0u) << grid.text(0);
  EXPECT_EQ(grid.text(1).rfind("────", 0), 0u);
  EXPECT_EQ(grid.text(2).rfind("  CONVERSATIONS", 0), 0u) << grid.text(2);
  EXPECT_EQ(grid.text(7).rfind("  ✓  Fix the parser", 0), 0u) << grid.text(7);
  // The sidebar covers columns 0 to sidebarWidth - 1, which puts the rule in column sidebarWidth.
  for (int r = g.bodyTop; r < g.bodyTop + g.bodyHeight; ++r) EXPECT_EQ(grid.at(r, g.sidebarWidth).glyph, "│") << r;
  EXPECT_EQ(columnOf(grid, 2, "╭─ Activity "), g.mainLeft);
  EXPECT_EQ(columnOf(grid, g.bodyTop + g.bodyHeight - 1, "╰"), g.mainLeft);
  EXPECT_EQ(columnOf(grid, g.composerTop, "╭─ Message "), g.mainLeft) << "the composer sits under the frame";
  EXPECT_EQ(grid.text(39).rfind("  Ready", 0), 0u) << grid.text(39);
}

TEST_F(MainView, LineBreaksInRuntimeNamesKeepEveryBandInPlace) {
  // The title mixes the three kinds of break; "\r\n" must give one blank, not two. A break that
  // got through would push the lower bands down, which the checks of rows 1, 7 and 39 would catch.
  m.sessions = {testing_cells::session("s1", "c1", "Fix\nthe\r\nparser\r")};
  // Gives the optional a value first, so the fields can be set through it.
  m.current = protocol::Model();
  m.current->DisplayName = "GPT\n5";
  m.current->Provider = "open\rai";
  const text::CellGrid grid = screen(130, 40);
  EXPECT_EQ(grid.text(0).rfind("◆ ozmira code  app  ›  Fix the parser ", 0), 0u) << grid.text(0);
  EXPECT_NE(columnOf(grid, 0, "⌘  Thinking  ›  open ai  ›  GPT 5 "), -1) << grid.text(0);
  EXPECT_EQ(grid.text(1).rfind("────", 0), 0u) << grid.text(1);
  EXPECT_EQ(grid.text(7).rfind("  ✓  Fix the parser ", 0), 0u) << grid.text(7);
  EXPECT_EQ(grid.text(39).rfind("  Ready", 0), 0u) << grid.text(39);
}

TEST_F(MainView, EmptyChainShowsTheCardAndNodesShowTheTimeline) {
  text::CellGrid grid = screen(130, 40);
  bool card = false;
  // Gathers over all rows, so the test does not depend on the row the card is centred on.
  for (int r = 0; r < 40; ++r) card = card || columnOf(grid, r, "Ready when you are") >= 0;
  EXPECT_TRUE(card);

  // One node is enough to replace the card. The grid is a snapshot, so the screen has to be drawn
  // again.
  m.nodes["c1"] = {testing_cells::node("n1", "c1")};
  grid = screen(130, 40);
  // 26 columns of sidebar and one of rule put the frame at column 27; row 3 is the first below its
  // top border.
  EXPECT_EQ(columnOf(grid, 3, "│ timeline line one"), 27) << grid.text(3);
  for (int r = 0; r < 40; ++r) EXPECT_EQ(columnOf(grid, r, "Ready when you are"), -1);
}

TEST_F(MainView, NarrowScreenHasNoSidebar) {
  const text::CellGrid grid = screen(87, 40);
  ASSERT_EQ(grid.height(), 40);
  EXPECT_EQ(grid.text(2).rfind("╭─ Activity ", 0), 0u) << grid.text(2);
  const mainGeometry g = mainGeometryFor(87, 40, 0);
  EXPECT_EQ(columnOf(grid, g.composerTop, "╭─ Message "), 0) << "composer not indented";
  for (int r = 0; r < 40; ++r) EXPECT_EQ(columnOf(grid, r, "CONVERSATIONS"), -1);
}

TEST_F(MainView, ShortScreenCutsTheFooter) {
  const text::CellGrid grid = screen(130, 10);
  ASSERT_EQ(grid.height(), 10);
  // "Ready" is the footer's status and also begins the card's heading, so neither may show in ten
  // rows.
  for (int r = 0; r < 10; ++r) EXPECT_EQ(columnOf(grid, r, "Ready"), -1) << grid.text(r);
}

TEST(EmptyState, CentredCard) {
  Model m;
  const text::CellGrid grid = text::decodeCells(emptyState(m, 90, 11));
  ASSERT_EQ(grid.height(), 11);
  const std::string hints = "/resume previous session   /model choose model   /setting configure ozmira";
  // The hints line is the widest at 74 cells, so the card starts at column (90 - 74)/2 = 8, and
  // its seven lines at row (11 - 7)/2 = 2. The one-cell glyph is then centred within the card: 8 +
  // 73/2 = 44.
  EXPECT_EQ(columnOf(grid, 2, "◇"), (90 - 74) / 2 + (74 - 1) / 2);
  EXPECT_EQ(columnOf(grid, 4, "Ready when you are"), (90 - 74) / 2 + (74 - 18) / 2);
  EXPECT_EQ(columnOf(grid, 8, hints), (90 - 74) / 2);
  // There is no fixture here, so the test sets the profile itself before it looks at colours.
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const text::CellGrid styled = text::decodeCells(emptyState(m, 90, 11));
  EXPECT_TRUE(styled.at(2, columnOf(grid, 2, "◇")).bold);
  EXPECT_EQ(styled.at(2, columnOf(grid, 2, "◇")).foreground, text::SgrColor::of(colorAccent));
  EXPECT_EQ(styled.at(8, 8).foreground, text::SgrColor::of(colorDim));
}

TEST(EmptyState, LargerThanTheAreaIsWhole) {
  Model m;
  const text::CellGrid grid = text::decodeCells(emptyState(m, 20, 3));
  // The card keeps its seven lines, the last of them the 74-cell hints, though the area is 20 x 3.
  EXPECT_EQ(grid.height(), 7);
  EXPECT_EQ(grid.width(6), 74);
}

}  // namespace
}  // namespace ozmira::tui
