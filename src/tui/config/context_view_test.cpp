/*
 * Draws the project-context panel into a cell grid and compares its rows, colours and frame with
 * expected text, then checks the small formatting helpers on their own. The screen tests change
 * one model, and every request for rows sets its size and draws it anew, so the fields must be set
 * first. The snapshot test walks a single model through no session, no snapshot, an equal one, a
 * changed one and a listed one, each step starting from what the last one left.
 */
#include "tui/config/context_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/escape.h"
#include "tui/config/context_panel.h"
#include "tui/config/context_test_support.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;
using testing_cells::rectRows;

class ContextViewTest : public ::testing::Test {
 protected:
  // Exact colours are compared below, so the default profile is fixed before each test.
  void SetUp() override { text::setDefaultColorProfile(text::ColorProfile::TrueColor); }

  // The size goes into the model because the view takes no other argument. It stays there
  // afterwards, so the view can be drawn again at the same size.
  text::CellGrid screen(int width, int height) {
    m.width = width;
    m.height = height;
    return text::decodeCells(workspaceContextModalView(m));
  }

  // Rows count from the top of the screen, not of the panel: element 15 is screen row 15.
  std::vector<std::string> rows(int width, int height) { return rectRows(screen(width, height), 0, 0, width, height); }

  // Draws the screen again on each call and searches row by row, so text broken over two rows is
  // not found.
  bool onScreen(int width, int height, const std::string& needle) {
    for (const std::string& row : rows(width, height)) {
      if (row.find(needle) != std::string::npos) return true;
    }
    return false;
  }

  // The model takes its transport from the peer, so the peer must stay declared first: members are
  // built in this order and destroyed in reverse.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ContextViewTest, GoldenAt100x30) {
  m.workspaceContext = testing_context::contextWithFiles(3);
  // Drawn as 4.0KB / 8.8KB, since 9000 / 1024 = 8.79. The summary still reads 600B, the 100 + 200
  // + 300 of the helper's files: the total is not added up from the entries when drawing.
  m.workspaceContext.InstructionFiles[1] = testing_context::ruleFile("docs/CLAUDE.md", 9000, 4096);
  m.contextIndex = 1;
  const text::CellGrid grid = screen(100, 30);
  // An 82 x 20 rectangle: 5 file rows, so a body of 13 lines, one more than
  // its area: the frame is 21 rows, from row 4.
  const std::vector<std::string> want = {
      "╭────────────────────────────────────────────────────────────────────────────────╮",
      "│                                                                                │",
      "│  Project Context                                                               │",
      "│  Rules are snapshotted when a session is created                               │",
      "│                                                                                │",
      "│  ●  Built-in coding contract  Active                                           │",
      "│  Workspace     /work/project                                                   │",
      "│  Project root  /work                                                           │",
      "│  Current rules 3 files · 600B · fingerprint ab12cd34ef                         │",
      "│                                                                                │",
      "│  RULE FILES  ·  broad to specific                                              │",
      "│    rule-0.md                                                             100B  │",
      "│    docs/CLAUDE.md                                    4.0KB / 8.8KB  truncated  │",
      "│    rule-2.md                                                             300B  │",
      "│                                                                                │",
      "│                                                                                │",
      "│                                                                                │",
      "│  Next session  ·  first message captures the current rules                     │",
      "│  ↑↓ inspect   r refresh   enter / esc close   2/3                              │",
      "│                                                                                │",
      "╰────────────────────────────────────────────────────────────────────────────────╯",
  };
  EXPECT_EQ(rectRows(grid, 9, 4, 82, 21), want);
  // The model still holds the size set by screen(), so this second drawing has the same frame.
  EXPECT_EQ(drawnModalFrame(workspaceContextModalView(m), modalGeometryFor(100, 30)), (modalRect{9, 4, 82, 21}));
  // The selected file's row, and the green contract dot.
  EXPECT_EQ(cellOf(grid, 16, "docs/CLAUDE.md").background, text::SgrColor::of(colorSelectionBackground));
  // A screen row is 4 plus the line's position in the expected text: the contract line is at
  // position 5, the selected file at 12, hence rows 9 and 16.
  EXPECT_EQ(cellOf(grid, 9, "●").foreground, text::SgrColor::of(colorGreen));
}

// A blank project root falls back to the workspace, a blank workspace to the model's own
// directory, and that to "unknown"; spaces alone count as blank. In the last case the root becomes
// the workspace /a, not the model's /m.
TEST_F(ContextViewTest, WorkspaceAndRootFallBack) {
  struct Case {
    const char* cwd;
    const char* root;
    const char* modelCwd;
    const char* wantWorkspace;
    const char* wantRoot;
  };
  const Case cases[] = {
      {"/a", "/r", "/m", "Workspace     /a", "Project root  /r"},
      {"", "", "/m", "Workspace     /m", "Project root  /m"},
      {"  ", "", "", "Workspace     unknown", "Project root  unknown"},
      {"/a", " ", "/m", "Workspace     /a", "Project root  /a"},
  };
  for (const Case& c : cases) {
    m.workspaceContext.CWD = c.cwd;
    m.workspaceContext.ProjectRoot = c.root;
    m.cwd = c.modelCwd;
    EXPECT_TRUE(onScreen(100, 30, c.wantWorkspace)) << c.wantWorkspace;
    EXPECT_TRUE(onScreen(100, 30, c.wantRoot)) << c.wantRoot;
  }
}

// The total is the helper's 100 + 200 bytes. An empty fingerprint still fills its place with a
// word, and the loading and truncation marks follow in that order.
TEST_F(ContextViewTest, TheSummaryLine) {
  m.workspaceContext = testing_context::contextWithFiles(2);
  m.workspaceContext.InstructionFingerprint = "";
  m.contextLoading = true;
  m.workspaceContext.InstructionsTruncated = true;
  EXPECT_TRUE(onScreen(120, 40, "Current rules 2 files · 300B · fingerprint none  ·  refreshing · truncated"));
}

TEST_F(ContextViewTest, NoRuleFiles) {
  const std::vector<std::string> shown = rows(120, 40);
  // Searches the one picture drawn above, where onScreen would draw it again for each text.
  auto has = [&](const std::string& needle) {
    for (const std::string& row : shown) {
      if (row.find(needle) != std::string::npos) return true;
    }
    return false;
  };
  EXPECT_TRUE(has("RULE FILES  ·  broad to specific"));
  EXPECT_TRUE(has("No AGENTS.md, CLAUDE.md, GEMINI.md, Copilot, or .ozmira-code.md rules found."));
  EXPECT_TRUE(has("enter / esc close   0/0"));
}

// Row 15 is the first file row, as in the golden picture. In the second path the escape sequence
// is dropped and the newline becomes a space, so the name can neither colour nor break its row.
TEST_F(ContextViewTest, ARuleFileRowEndsAtTheContentEdge) {
  m.workspaceContext.InstructionFiles = {testing_context::ruleFile(std::string(200, 'p') + ".md", 2048, 1024),
                                         testing_context::ruleFile("a\x1b[31m.md\nx", 5)};
  const std::vector<std::string> shown = rows(100, 30);
  // The long path is cut to leave room for the size, which ends at the
  // content's edge.
  EXPECT_NE(shown[15].find("│    ppp"), std::string::npos) << shown[15];
  EXPECT_NE(shown[15].find("...   1.0KB / 2.0KB  truncated  │"), std::string::npos) << shown[15];
  EXPECT_NE(shown[16].find("a.md x"), std::string::npos) << shown[16];  // outside text kept on its row
  EXPECT_NE(shown[16].find(" 5B  │"), std::string::npos) << shown[16];
}

TEST(InstructionSourceSize, PlainOrTruncated) {
  EXPECT_EQ(instructionSourceSize(testing_context::ruleFile("a", 1536)), "1.5KB");
  EXPECT_EQ(instructionSourceSize(testing_context::ruleFile("a", 4096, 1024)), "1.0KB / 4.0KB  truncated");
}

// Eight characters stay whole; nine are cut to five and three dots, which is again eight cells.
TEST(ShortFingerprint, CutToEightCells) {
  struct Case {
    const char* fingerprint;
    const char* want;
  };
  for (const Case& c : {Case{"", "none"}, Case{"  ", "none"}, Case{"abcd1234", "abcd1234"},
                        Case{"abcd12345", "abcd1..."}}) {
    EXPECT_EQ(shortFingerprint(c.fingerprint), c.want) << c.fingerprint;
  }
}

// At width 80 a quarter is 20, held down to 14. At 28 it is 7, raised to 10, so the 13-cell label
// loses its end and the value follows without a gap. At 16 the label again takes 10, leaving 6
// cells: three letters and three dots.
TEST(ContextFieldLine, TheLabelColumnIsCutNotWrapped) {
  EXPECT_EQ(text::strip(contextFieldLine("Workspace", "/w", 80)), "Workspace     /w");  // 14 cells
  EXPECT_EQ(text::strip(contextFieldLine("Current rules", "x", 28)), "Current rux");     // 10 cells
  EXPECT_EQ(text::strip(contextFieldLine("Root", "abcdefghij", 16)), "Root      abc...");
}

class SnapshotLineTest : public ContextViewTest {
 protected:
  // This override replaces the base one, so it has to call it or the colour profile is not set.
  void SetUp() override {
    ContextViewTest::SetUp();
    m.workspaceContext = testing_context::contextWithFiles(2);
  }

  // The line's plain text and its colour.
  std::pair<std::string, text::SgrColor> line() {
    // The first cell's colour stands for the whole line; a change of colour further along would go
    // unnoticed here.
    const std::string styled = sessionSnapshotLine(m, 96);
    const text::CellGrid grid = text::decodeCells(styled);
    return {text::strip(styled), grid.at(0, 0).foreground};
  }
};

TEST_F(SnapshotLineTest, ComparesTheSnapshotWithTheLiveRules) {
  EXPECT_EQ(line(), std::make_pair(std::string("Next session  ·  first message captures the current rules"), text::SgrColor::of(colorMuted)));

  protocol::Session attached = testing_cells::session("s1", "c1");
  // The model gets its own copy, so the local record stays without a snapshot until it is given
  // one for the session list.
  m.session = attached;
  EXPECT_EQ(line(), std::make_pair(std::string("△  Snapshot unavailable  ·  legacy or recovered session"), text::SgrColor::of(colorOrange)));

  m.session->WorkspaceContext = m.workspaceContext;
  EXPECT_EQ(line(), std::make_pair(std::string("✓  Snapshot  ab12c...  ·  matches current rules"), text::SgrColor::of(colorGreen)));

  // One file's included size alone: changed, though both fingerprints read the same.
  m.session->WorkspaceContext->InstructionFiles[1].IncludedBytes = 1;
  EXPECT_EQ(line(), std::make_pair(std::string("△  Snapshot changed  ab12c... → ab12c...  ·  /new refreshes"), text::SgrColor::of(colorOrange)));

  // The session list's entry wins over the attached record.
  attached.WorkspaceContext = m.workspaceContext;
  // The attached record still holds the changed snapshot, so green can only come from the list
  // entry, which is found although s0 stands before it.
  m.sessions = {testing_cells::session("s0", "c0"), attached};
  EXPECT_EQ(line().second, text::SgrColor::of(colorGreen));
  m.sessions = {testing_cells::session("s1", "c1")};  // listed without a snapshot
  EXPECT_EQ(line().second, text::SgrColor::of(colorOrange));
  // A changed snapshot would be orange too. The text shows that the listed entry's lack of a
  // snapshot counts, with no return to the attached record's.
  EXPECT_EQ(line().first, "△  Snapshot unavailable  ·  legacy or recovered session");
}

}  // namespace
}  // namespace ozmira::tui
