/*
 * Tests the sessions panel by decoding its rendered screen into cells and comparing text and
 * colours at exact positions, and by calling the click and search functions on the model. Each
 * case fills m.chains and resumeIndex first, then draws through screen() or calls the function.
 * Cells are addressed as row, then column, from zero, while panel rectangles are given as column,
 * row, width, height. Choices start five rows below the panel's top edge and three columns in from
 * its left edge.
 */
#include "tui/shell/sessions_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/width.h"
#include "tui/kit/palette.h"
#include "tui/kit/panel_frame.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_cells::columnOf;
using testing_cells::rectRows;

class SessionsPanelTest : public ::testing::Test {
 protected:
  // The colour checks compare with full palette values, so the profile is fixed before anything is
  // drawn.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  // Two sessions; the first has a subagent two levels down; a main chain
  // and a chain without a session are never offered.
  void twoSessions() {
    // c1 is the chain named by session s1, so its row shows the title; c2 belongs to s1 too but is
    // not the named chain, so it shows its own "work on" label.
    m.sessions = {testing_conversation::session("s1", "c1", "Refactor the parser"), testing_conversation::session("s2", "c3", "Docs")};
    protocol::Chain main = testing_conversation::chain("main", "s0");
    main.IsMain = true;
    protocol::Chain kid = testing_conversation::chain("c2", "s1", "c1");
    // Depth 3 means two levels of indentation, four blanks ahead of the label.
    kid.Depth = 3;
    protocol::Chain docs = testing_conversation::chain("c3", "s2");
    docs.InCurrentCWD = true;
    // The two chains that must be dropped stand between the others, so positions differ: "Docs" is
    // element 4 of m.chains but choice 2. A mix-up of the two numberings would show in the tests.
    m.chains = {testing_conversation::chain("c1", "s1"), main, kid, testing_conversation::chain("loose", ""), docs};
  }

  void manyChoices(int count) {
    m.chains.clear();
    // The number in each id ends up in its label, so the text of a row tells which choice was
    // drawn there.
    for (int i = 0; i < count; ++i) m.chains.push_back(testing_conversation::chain("c" + std::to_string(i), "s"));
  }

  text::CellGrid screen(int width, int height) {
    // resumeModalView takes its size from the model, so both values must be stored before the
    // call.
    m.width = width;
    m.height = height;
    m.mode = modeResume;
    return text::decodeCells(resumeModalView(m));
  }

  // The peer is declared before the model because m is initialised from its transport; members are
  // also destroyed in reverse order, so m goes first.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(SessionsPanelTest, GoldenAtTwoSizes) {
  twoSessions();
  // Choice 1 is the indented c2, which the wide footer counts as 2/3. The expected strings hold
  // text only, so they would not reveal a wrong highlight; the colour checks further down do that.
  m.resumeIndex = 1;
  // 60 x 24: a panel of 56 x 18 at (2, 3); the footer is cut before its counter.
  const std::vector<std::string> narrow = {
      "╭──────────────────────────────────────────────────────╮",
      "│                                                      │",
      "│  Sessions                                            │",
      "│  Current project sessions are shown first            │",
      "│                                                      │",
      "│    Refactor the parser                               │",
      "│        work on c2                                    │",
      "│    Docs  ·  current project                          │",
      "│                                                      │",
      "│                                                      │",
      "│                                                      │",
      "│                                                      │",
      "│                                                      │",
      "│                                                      │",
      "│                                                      │",
      "│  ↑↓ choose   enter attach   esc close          ...   │",
      "│                                                      │",
      "╰──────────────────────────────────────────────────────╯",
  };
  // The position follows from centring: (60 - 56) / 2 = 2 columns and (24 - 18) / 2 = 3 rows.
  EXPECT_EQ(rectRows(screen(60, 24), 2, 3, 56, 18), narrow);
  // 104 x 40: a panel of 86 x 30 at (9, 5), wide enough for the counter.
  const std::vector<std::string> wide = {
      "╭────────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                    │",
      "│  Sessions                                                                          │",
      "│  Current project sessions are shown first                                          │",
      "│                                                                                    │",
      "│    Refactor the parser                                                             │",
      "│        work on c2                                                                  │",
      "│    Docs  ·  current project                                                        │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│                                                                                    │",
      "│  ↑↓ choose   enter attach   esc close                                      2/3     │",
      "│                                                                                    │",
      "╰────────────────────────────────────────────────────────────────────────────────────╯",
  };
  const text::CellGrid grid = screen(104, 40);
  EXPECT_EQ(rectRows(grid, 9, 5, 86, 30), wide);

  // The selected row is bold text on the selection background across the
  // row; the others are muted.
  const text::Cell& selected = grid.at(11, 12);
  // Row 11 is choice 1, as the panel's top is row 5 and the first choice is row 10. Column 12 is
  // the first cell of the row: 9 plus the border and two blanks.
  EXPECT_EQ(selected.background, text::SgrColor::of(colorSelectionBackground));
  // Two blanks of prefix and four of indentation put the first letter six cells in.
  EXPECT_TRUE(grid.at(11, 12 + 6).bold);
  // The row is 86 - 6 = 80 cells wide, so offset 79 is its last cell and the highlight must reach
  // it even though the label is short.
  EXPECT_EQ(grid.at(11, 12 + 79).background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_EQ(grid.at(10, 14).foreground, text::SgrColor::of(colorMuted));
  EXPECT_EQ(grid.at(10, 14).background, text::SgrColor());
}

TEST_F(SessionsPanelTest, EmptyListSaysSoAndCountsZero) {
  protocol::Chain main = testing_conversation::chain("main", "s0");
  main.IsMain = true;
  // m.chains is not empty here; the message must depend on the filtered choices, of which there
  // are none.
  m.chains = {main, testing_conversation::chain("loose", "")};
  text::CellGrid grid = screen(120, 40);  // a panel of 102 x 30 at (9, 5)
  EXPECT_EQ(columnOf(grid, 10, "No sessions yet. Send a message to create the first one."), 12);
  EXPECT_EQ(testing_cells::cellOf(grid, 10, "No sessions").foreground, text::SgrColor::of(colorMuted));
  // Row 32 is the footer, the third row from the bottom of a panel spanning rows 5 to 34.
  EXPECT_EQ(columnOf(grid, 32, "↑↓ choose   enter attach   esc close" + std::string(38, ' ') + "0/0"), 12);

  // On the narrowest panel (34 x 18 at (2, 3)) the line is cut to the body,
  // not wrapped.
  grid = screen(38, 24);
  // The body is 34 - 6 = 28 cells wide, so 25 characters of the message remain in front of the
  // three dots.
  EXPECT_EQ(columnOf(grid, 8, "No sessions yet. Send a m..."), 5);
  // A wrapped message would carry its end onto a following row.
  EXPECT_EQ(grid.text(9).find("first"), std::string::npos);
}

TEST_F(SessionsPanelTest, TheWindowFollowsTheSelection) {
  manyChoices(30);
  m.resumeIndex = 20;
  // 100 x 40: a panel of 82 x 30 at (9, 5) with 22 rows of choices, 8 to 29.
  const text::CellGrid grid = screen(100, 40);
  // The window ends at the last of the 30 choices and so starts at 30 - 22 = 8, leaving no row
  // blank.
  EXPECT_EQ(columnOf(grid, 10, "work on c8"), 14);
  EXPECT_EQ(columnOf(grid, 31, "work on c29"), 14);
  EXPECT_EQ(columnOf(grid, 32, "work on"), -1);
  // Choice 20 is 12 places after the window's start, so it is drawn on row 10 + 12 = 22.
  EXPECT_EQ(grid.at(22, 12).background, text::SgrColor::of(colorSelectionBackground));  // choice 20
  EXPECT_EQ(columnOf(grid, 22, "work on c20"), 14);
}

TEST_F(SessionsPanelTest, ASelectionPastAShrunkListShowsTheLastChoice) {
  twoSessions();
  // Only three choices exist, so index 9 is read as 2: the third row is highlighted and the
  // counter says 3/3.
  m.resumeIndex = 9;
  const text::CellGrid grid = screen(104, 40);
  EXPECT_EQ(grid.at(12, 12).background, text::SgrColor::of(colorSelectionBackground));  // "Docs"
  EXPECT_GE(columnOf(grid, 32, "3/3"), 0);
}

TEST_F(SessionsPanelTest, ChoiceLinesAreIndentedByDepthAndCutToTheRow) {
  m.sessions = {testing_conversation::session("s", "root", std::string(200, 'x'))};
  m.chains = {testing_conversation::chain("root", "s"), testing_conversation::chain("flat", "s"), testing_conversation::chain("deep", "s")};
  // Depth 0 would give -1 levels, which is raised to 0, so the label starts right after the
  // prefix.
  m.chains[1].Depth = 0;
  // The value does not fit in 32 bits. The levels are held to the 74 cells of the line, giving 148
  // blanks, which are then cut to 74.
  m.chains[2].Depth = 4000000000;  // its indentation alone is wider than the row
  m.chains[0].InCurrentCWD = true;
  const text::CellGrid grid = screen(100, 40);  // rows of 76 cells from column 12
  EXPECT_EQ(columnOf(grid, 10, "xxx"), 12 + 2);
  EXPECT_EQ(columnOf(grid, 10, "..."), 12 + 2 + 74 - 3);  // cut to 74 cells, "current project" lost
  EXPECT_EQ(columnOf(grid, 10, "current"), -1);
  EXPECT_EQ(columnOf(grid, 11, "work on flat"), 12 + 2);
  EXPECT_EQ(columnOf(grid, 12, "..."), 12 + 2 + 74 - 3);  // blanks only, then the tail
  // Column 88 is the first cell after the row's columns 12 to 87, so neither text nor highlight
  // may spill into it.
  EXPECT_EQ(grid.at(10, 12 + 76).glyph, " ");             // the row ends at 76 cells
  EXPECT_EQ(grid.at(10, 12 + 76).background, text::SgrColor());
}

TEST_F(SessionsPanelTest, AClickResumesTheChoiceDrawnOnItsRow) {
  manyChoices(30);
  m.resumeIndex = 20;  // on 100 x 40 the window shows choices 8 to 29
  const modalRect rect = modalGeometryFor(100, 40);
  struct Case {
    int row;
    int64_t resumed;  // -1: nothing
  };
  // Rows count from the first drawn choice: row 3 is 8 + 3 = 11 and row 0 is 8. Rows -1 and 22 lie
  // just outside the valid 0 to 21.
  for (const Case& c : {Case{3, 11}, Case{-1, -1}, Case{22, -1}, Case{0, 8}}) {
    // A successful click leaves the model busy, which would make the next case do nothing whatever
    // its row.
    m.busy = false;
    m.status.clear();
    const int64_t before = m.resumeIndex;
    const auto commands = testing_model::labels(handleResumeMouse(m, rect, c.row));
    if (c.resumed < 0) {
      EXPECT_EQ(commands, testing_model::Labels{}) << c.row;
      EXPECT_EQ(m.resumeIndex, before) << c.row;
      EXPECT_FALSE(m.busy) << c.row;
    } else {
      EXPECT_EQ(commands, testing_model::Labels{"resume"}) << c.row;
      EXPECT_EQ(m.resumeIndex, c.resumed) << c.row;
      EXPECT_EQ(m.status, "Resuming...");
      EXPECT_TRUE(m.busy);
      // The click moved the selection, and the window is computed from it, so index 20 is put back
      // to keep the window at 8 for the next case.
      m.resumeIndex = 20;
    }
  }
  // Busy, or a row below a short list: nothing.
  m.busy = true;
  // Row 0 resumed choice 8 in the loop above, so only the busy flag can account for the empty
  // result.
  EXPECT_EQ(testing_model::labels(handleResumeMouse(m, rect, 0)), testing_model::Labels{});
  m.busy = false;
  // resumeIndex is still 20 with only three choices left; it is read as 2 and the window starts at
  // 0. Row 3 then maps to 3, one past the end, while row 2 is the last choice.
  manyChoices(3);
  EXPECT_EQ(testing_model::labels(handleResumeMouse(m, rect, 3)), testing_model::Labels{});
  EXPECT_EQ(testing_model::labels(handleResumeMouse(m, rect, 2)), testing_model::Labels{"resume"});
}

TEST_F(SessionsPanelTest, FindResumeChoiceTriesIdSessionThenLabel) {
  twoSessions();
  struct Case {
    const char* query;
    const char* chain;  // nullptr: no match
  };
  // Each query is tested against a chain's id, session id and label before the next chain is
  // looked at. "S2" reaches c3 because neither c1 nor c2 holds it in any of the three.
  const Case cases[] = {
      {"C", "c1"},        // the first of two ids beginning with it, in the list's order
      {" c3 ", "c3"},     // trimmed
      {"S2", "c3"},       // a session id
      {"PARSER", "c1"},   // part of a label
      {"work on c2", "c2"},
      {"main", nullptr},  // the main chain is never a choice
      {"loose", nullptr},
      {"nothing", nullptr},
  };
  for (const Case& c : cases) {
    const auto found = findResumeChoice(m, c.query);
    if (c.chain == nullptr) {
      EXPECT_FALSE(found) << c.query;
    } else {
      // A fatal check, because the next line dereferences the optional.
      ASSERT_TRUE(found) << c.query;
      EXPECT_EQ(found->ID, c.chain) << c.query;
    }
  }
}

}  // namespace
}  // namespace ozmira::tui
