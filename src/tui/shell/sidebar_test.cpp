#include "tui/shell/sidebar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cellgrid.h"
#include "text/color.h"
#include "text/escape.h"
#include "text/sgr.h"
#include "tui/kit/palette.h"
#include "tui/kit/screen_test_helpers.h"
#include "tui/state/conversations.h"

namespace ozmira::tui {
namespace {

using testing_cells::cellOf;

struct MarkerCase {
  std::string status;
  bool working;
  std::string glyph;
};

class ChainStatusMarker : public testing::TestWithParam<MarkerCase> {};

TEST_P(ChainStatusMarker, Glyph) {
  const MarkerCase& c = GetParam();
  EXPECT_EQ(chainStatusMarker(c.working, testing_cells::chain("c", "s", c.status)), c.glyph) << c.status;
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, ChainStatusMarker,
    testing::Values(MarkerCase{"done", false, "✓"}, MarkerCase{"success", false, "✓"},
                    MarkerCase{"finished", false, "✓"}, MarkerCase{"  COMPLETED \t", false, "✓"},
                    MarkerCase{"error", false, "!"}, MarkerCase{"Failed", false, "!"},
                    MarkerCase{"closed", false, "-"}, MarkerCase{"archived", false, "-"},
                    MarkerCase{"CANCELED", false, "-"}, MarkerCase{"cancelled", false, "-"},
                    MarkerCase{"running", false, "○"}, MarkerCase{"", false, "○"}, MarkerCase{"done", true, "●"}));

std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

std::vector<std::string> lines(const std::string& block) {
  const text::CellGrid grid = text::decodeCells(block);
  std::vector<std::string> out;
  for (int r = 0; r < grid.height(); ++r) out.push_back(grid.text(r));
  return out;
}

class Sidebar : public testing::Test {
 protected:
  void SetUp() override {
    text::setDefaultColorProfile(text::ColorProfile::TrueColor);
    m.width = 130;
    m.height = 40;
    m.sessions = {testing_cells::session("s1", "root", "Main work"),
                  testing_cells::session("s2", "other", "Elsewhere")};
    protocol::Chain child = testing_cells::chain("child", "s1", "running", 2);
    child.ParentChainID = "root";
    child.Purpose = "review tests";
    protocol::Chain other = testing_cells::chain("other", "s2");
    other.InCurrentCWD = true;
    m.chains = {testing_cells::chain("root", "s1", "completed", 1), child, other};
  }

  void attach() {
    m.session = m.sessions[0];
    m.chainID = "root";
  }

  Model m;
};

TEST_F(Sidebar, HeadingsAndSizeWithASession) {
  attach();
  const std::vector<std::string> rows = lines(sidebarView(m, 26, 12));
  ASSERT_EQ(rows.size(), 12u);
  for (const std::string& row : rows) EXPECT_EQ(text::decodeCells(row).width(0), 26) << row;
  EXPECT_EQ(rows[0], "  CONVERSATIONS" + std::string(11, ' '));
  EXPECT_EQ(rows[1], std::string(26, ' '));
  EXPECT_EQ(rows[2].rfind("＋  New session", 0), 0u);
  EXPECT_EQ(rows[4], "  ACTIVE SESSION" + std::string(10, ' '));
  EXPECT_EQ(rows[11], std::string(26, ' '));

  const text::CellGrid grid = text::decodeCells(sidebarView(m, 26, 12));
  EXPECT_TRUE(grid.at(0, 2).bold);
  EXPECT_EQ(grid.at(0, 2).foreground, text::SgrColor::of(colorMuted));
  EXPECT_EQ(grid.at(4, 2).foreground, text::SgrColor::of(colorDim));
  EXPECT_NE(grid.at(2, 0).background, text::SgrColor::of(colorSelectionBackground))
      << "with a session the New session row is never selected";
}

TEST_F(Sidebar, ChainTreeRowsIndentByDepthWithMarkers) {
  attach();
  const std::vector<std::string> rows = lines(sidebarView(m, 26, 8));
  EXPECT_EQ(rows[5].rfind("  ✓  Main work", 0), 0u) << rows[5];
  EXPECT_EQ(rows[6].rfind("    ○  review tests", 0), 0u) << rows[6];
  EXPECT_EQ(rows[7], std::string(26, ' ')) << "other sessions' chains are not listed";

  const text::CellGrid grid = text::decodeCells(sidebarView(m, 26, 8));
  EXPECT_EQ(grid.at(5, 0).background, text::SgrColor::of(colorSelectionBackground)) << "focused chain";
  EXPECT_TRUE(grid.at(5, 5).bold);
  EXPECT_EQ(grid.at(6, 4).foreground, text::SgrColor::of(colorMuted));
}

TEST_F(Sidebar, WorkingChainShowsTheSpinnerWhateverItsStatus) {
  attach();
  m.working["root"] = true;
  m.spinnerFrame = 3;
  const std::vector<std::string> rows = lines(sidebarView(m, 26, 6));
  EXPECT_EQ(rows[5].rfind("  " + std::string(spinnerGlyph(m)) + "  Main work", 0), 0u) << rows[5];
}

TEST_F(Sidebar, UnreadBadgeAtTheRightEnd) {
  attach();
  m.unread["child"] = 120;
  const std::vector<std::string> rows = lines(sidebarView(m, 26, 7));
  const std::string badge = " ↓99+";
  EXPECT_EQ(rows[6].substr(rows[6].size() - badge.size()), badge) << rows[6];
}

TEST_F(Sidebar, RecentSessionsWithoutOne) {
  m.chains.push_back(testing_cells::chain("orphan", "s9"));
  m.chains.push_back(testing_cells::chain("loose", ""));
  m.chains.push_back(testing_cells::chain("main", "s1"));
  m.chains.back().IsMain = true;
  m.sessions.push_back(testing_cells::session("s1", "main"));
  m.sidebarPreviewIndex = 2;

  std::vector<std::string> ids;
  for (const protocol::Chain& c : resumeRootChoices(m)) ids.push_back(c.ID);
  EXPECT_EQ(ids, (std::vector<std::string>{"root", "other"}));

  const std::vector<std::string> rows = lines(sidebarView(m, 26, 9));
  EXPECT_EQ(rows[4], "  RECENT" + std::string(18, ' '));
  EXPECT_EQ(rows[5].rfind("   Main work", 0), 0u) << rows[5];
  EXPECT_EQ(rows[6].rfind(" ● Elsewhere", 0), 0u) << rows[6];
  EXPECT_EQ(rows[7], std::string(26, ' '));

  const text::CellGrid grid = text::decodeCells(sidebarView(m, 26, 9));
  EXPECT_EQ(grid.at(6, 0).background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_NE(grid.at(2, 0).background, text::SgrColor::of(colorSelectionBackground));
}

TEST_F(Sidebar, LineFeedsInATitleDoNotHideLaterSessions) {
  m.sessions[0].Title = "Main" + std::string(40, '\n') + "work";
  const std::vector<std::string> rows = lines(sidebarView(m, 26, 9));
  EXPECT_EQ(rows[5], "   Main" + std::string(16, ' ') + "...");
  EXPECT_EQ(rows[6].rfind(" ● Elsewhere", 0), 0u) << rows[6];
}

TEST_F(Sidebar, PreviewIndexZeroHighlightsNewSession) {
  m.sidebarPreviewIndex = 0;
  const text::CellGrid grid = text::decodeCells(sidebarView(m, 26, 7));
  EXPECT_EQ(cellOf(grid, 2, "New").background, text::SgrColor::of(colorSelectionBackground));
  EXPECT_NE(grid.at(5, 0).background, text::SgrColor::of(colorSelectionBackground));
}

TEST_F(Sidebar, NeverScrollsPastItsHeight) {
  m.chains.clear();
  m.sessions = {testing_cells::session("s1", "c00", "Root")};
  for (int i = 0; i < 40; ++i) {
    const std::string id = (i < 10 ? "c0" : "c") + std::to_string(i);
    protocol::Chain c = testing_cells::chain(id, "s1", "", i ? 2 : 1);
    if (i) c.ParentChainID = "c00";
    c.Purpose = "task " + id;
    m.chains.push_back(c);
  }
  m.session = m.sessions[0];
  m.chainID = "c39";
  const std::vector<std::string> rows = lines(sidebarView(m, 26, 30));
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_NE(rows[5].find("Root"), std::string::npos) << rows[5];
  EXPECT_NE(rows[29].find("task c24"), std::string::npos) << rows[29];
  for (const std::string& row : rows) EXPECT_EQ(row.find("task c39"), std::string::npos);
}

TEST_F(Sidebar, RuntimeTitlesAreSanitised) {
  attach();
  m.sessions[0].Title = "bad\x1b[2J\x1b]0;x\x07title";
  const std::string view = sidebarView(m, 26, 6);
  EXPECT_EQ(view.find("\x1b[2J"), std::string::npos);
  EXPECT_EQ(view.find("\x1b]"), std::string::npos);
}

class Frame : public testing::Test {
 protected:
  void SetUp() override { m.chainID = "c1"; }

  std::string topLine(int width = 40) const { return lines(activityFrame(m, "", width, 5))[0]; }

  void withNodes() { m.nodes["c1"] = {testing_cells::node("n1", "c1")}; }

  Model m;
};

TEST_F(Frame, BadgeReadyLiveOrPercent) {
  EXPECT_EQ(topLine(), "╭─ Activity " + repeat("─", 40 - 10 - 7 - 4) + " ready ─╮");
  withNodes();
  m.followTail = true;
  EXPECT_NE(topLine().find("─ live ─╮"), std::string::npos) << topLine();

  m.followTail = false;
  std::string content;
  for (int i = 0; i < 10; ++i) content += "line\n";
  m.viewport = widgets::Viewport(10, 1);
  m.viewport.setContent(content + "last");  // 11 lines, one row: offsets 0 to 10
  for (const auto& [offset, badge] : {std::pair{0, "─ 0% ─╮"}, std::pair{5, "─ 50% ─╮"}, std::pair{10, "─ 100% ─╮"}}) {
    m.viewport.setYOffset(offset);
    EXPECT_NE(topLine().find(badge), std::string::npos) << offset << ": " << topLine();
  }
}

TEST_F(Frame, EveryLineIsTheFrameWidth) {
  withNodes();
  const text::CellGrid wide = text::decodeCells(activityFrame(m, "a\nb", 41, 6));
  ASSERT_EQ(wide.height(), 6);
  for (int r = 0; r < 6; ++r) EXPECT_EQ(wide.width(r), 41) << r;
  // Too narrow for the title, the top line overflows; the rest still fits.
  const text::CellGrid narrow = text::decodeCells(activityFrame(m, "a\nb", 5, 6));
  for (int r = 1; r < 6; ++r) EXPECT_EQ(narrow.width(r), 5) << r;
}

TEST_F(Frame, ContentIsCutToTheInnerArea) {
  const std::vector<std::string> rows = lines(activityFrame(m, "first\n" + std::string(50, 'x') + "\nthird\nfourth", 20, 4));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], "│ first            │");
  EXPECT_EQ(rows[2], "│ " + std::string(16, 'x') + " │");
  EXPECT_EQ(rows[3], "╰" + repeat("─", 18) + "╯");
}

TEST_F(Frame, HeightTwoDrawsThreeRows) {
  const std::vector<std::string> rows = lines(activityFrame(m, "one\ntwo", 20, 2));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1], "│ one              │");
}

TEST_F(Frame, BorderStyles) {
  text::setDefaultColorProfile(text::ColorProfile::TrueColor);
  const text::CellGrid grid = text::decodeCells(activityFrame(m, "x", 40, 3));
  EXPECT_EQ(grid.at(0, 0).foreground, text::SgrColor::of(colorDim));
  EXPECT_TRUE(grid.at(0, 3).bold);
  EXPECT_EQ(grid.at(0, 3).foreground, text::SgrColor::of(colorMuted));
  EXPECT_EQ(grid.at(1, 0).foreground, text::SgrColor::of(colorDim));
  EXPECT_EQ(grid.at(1, 39).foreground, text::SgrColor::of(colorDim));
}

}  // namespace
}  // namespace ozmira::tui
