#include "tui/mouse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/kit/list_rules.h"
#include "tui/mouse_test_support.h"
#include "tui/shell/command_palette.h"
#include "tui/shell/conversation_focus.h"
#include "tui/shell/main_view.h"
#include "tui/shell/timeline_viewport.h"
#include "tui/state/conversation_test_support.h"
#include "tui/state/conversations.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_mouse::mouseAt;
using testing_mouse::projectFile;
using testing_model::Labels;
using testing_model::labels;

protocol::Node mainScreenToolCall(const std::string& chain, int64_t sequence) {
  return testing_node::node(chain, "t" + std::to_string(sequence), sequence, "tool_call",
                       {{"tool_name", "bash"}, {"call_id", "k" + std::to_string(sequence)},
                        {"args", base::json::Object{{"command", "make"}}}});
}

// 130 x 40 without palette rows or attachments: the sidebar is 26 columns
// wide, the timeline frame starts at column 27 and the body holds rows 2
// to 33; the composer box takes rows 34 to 38.
class MainScreenMouseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m.Update(term::WindowSizeMsg{130, 40});
    testing_mouse::twoSessions(m);
  }

  Labels click(int x, int y) { return labels(handleMouse(m, mouseAt(x, y))); }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(MainScreenMouseTest, TheGeometryTheTablesAssume) {
  const mainGeometry g = mainGeometryOf(m);
  EXPECT_EQ(g.sidebarWidth, 26);
  EXPECT_EQ(g.mainLeft, 27);
  EXPECT_EQ(g.bodyTop, 2);
  EXPECT_EQ(g.bodyHeight, 32);
  EXPECT_EQ(g.composerTop, 34);
  EXPECT_EQ(g.footerTop, 39);
}

TEST_F(MainScreenMouseTest, OnlyALeftPressClicks) {
  struct Case {
    term::MouseButton button;
    term::MouseAction action;
  };
  const Case cases[] = {
      {term::MouseButton::Left, term::MouseAction::Release},
      {term::MouseButton::Left, term::MouseAction::Motion},
      {term::MouseButton::Right, term::MouseAction::Press},
      {term::MouseButton::Middle, term::MouseAction::Press},
      {term::MouseButton::WheelUp, term::MouseAction::Motion},
  };
  m.status = "before";
  for (const Case& c : cases) {
    EXPECT_EQ(labels(handleMouse(m, mouseAt(10, 4, c.button, c.action))), Labels{});  // the "New session" row
    EXPECT_EQ(m.status, "before");
    EXPECT_EQ(m.mode, modeMain);
  }
}

TEST_F(MainScreenMouseTest, TheHeadersModelAreaByScreenWidth) {
  struct Case {
    int width, x, y;
    bool opens;
  };
  const Case cases[] = {
      {100, 36, 0, true}, {100, 99, 0, true}, {100, 35, 0, false}, {100, 50, 1, false},
      {50, 0, 0, true},   {50, 49, 0, true},
  };
  for (const Case& c : cases) {
    m.Update(term::WindowSizeMsg{c.width, 40});
    m.mode = modeMain;
    EXPECT_EQ(click(c.x, c.y), c.opens ? Labels{"loadCatalog"} : Labels{}) << c.width << ": " << c.x << "," << c.y;
    EXPECT_EQ(m.mode, c.opens ? modeModel : modeMain) << c.width << ": " << c.x << "," << c.y;
  }
}

TEST_F(MainScreenMouseTest, SidebarRowsWithoutASession) {
  const chainList recent = resumeRootChoices(m);
  ASSERT_EQ(recent.size(), 2u);
  const std::string first = recent[0].ID;
  struct Case {
    int x, y;
    Labels want;
  };
  const Case nothing[] = {
      {10, 2, {}},   // the heading
      {10, 5, {}},   // the blank row under "New session"
      {10, 6, {}},   // "RECENT"
      {10, 9, {}},   // past the last chain
      {26, 7, {}},   // the rule between sidebar and timeline
      {10, 34, {}},  // under the body band
  };
  for (const Case& c : nothing) {
    EXPECT_EQ(click(c.x, c.y), c.want) << c.x << "," << c.y;
    EXPECT_FALSE(m.busy) << c.x << "," << c.y;
  }
  // Row 5 of the sidebar, the first recent session, resumes it at once.
  EXPECT_EQ(click(10, 7), Labels{"resume"});
  EXPECT_TRUE(m.busy);
  EXPECT_EQ(m.status, "Resuming...");
  // While that runs the other rows wait; "New session" does not.
  EXPECT_EQ(click(10, 8), Labels{});
  m.status = "";
  EXPECT_EQ(click(10, 4), Labels{});
  EXPECT_EQ(m.status, "New session · first message creates a child chain");
}

TEST_F(MainScreenMouseTest, SidebarRowsOfTheAttachedSession) {
  setConversation(m, m.sessions[0], "c1");
  refreshViewport(m);
  EXPECT_EQ(click(10, 8), Labels{"loadHistory"});  // row 6: the child chain c2
  EXPECT_EQ(m.chainID, "c2");
  EXPECT_TRUE(m.status.starts_with("Switched · ")) << m.status;
  EXPECT_EQ(click(10, 9), Labels{});  // past the session's two chains
  EXPECT_EQ(m.chainID, "c2");
  // "New session" leaves the session, busy or not.
  m.busy = true;
  EXPECT_EQ(click(10, 4), Labels{});
  EXPECT_FALSE(m.session);
  EXPECT_EQ(m.chainID, "");
}

TEST_F(MainScreenMouseTest, TimelineRowsToggleTheEntryUnderThem) {
  setConversation(m, m.sessions[0], "c1");
  m.nodes["c1"] = {mainScreenToolCall("c1", 1)};
  refreshViewport(m);
  ASSERT_FALSE(m.timelineHits.empty());
  const int64_t line = m.timelineHits.all().front().StartLine;
  for (const int y : {2, 33}) {  // the frame's borders
    click(40, y);
    EXPECT_TRUE(m.toolExpanded.empty()) << y;
  }
  click(40, static_cast<int>(3 + line - m.viewport.yOffset()));
  EXPECT_TRUE(m.toolExpanded["tool:k1"]);
  click(27, static_cast<int>(3 + line - m.viewport.yOffset()));  // the frame's left column is still inside
  EXPECT_FALSE(m.toolExpanded["tool:k1"]);
}

TEST_F(MainScreenMouseTest, PaletteRowsCompleteTheSuggestionDrawnThere) {
  m.input.setValue("/");
  const std::vector<commandCompletion> rows = commandSuggestions(m);
  ASSERT_GT(rows.size(), 5u);
  m.commandIndex = 6;
  const mainGeometry g = mainGeometryOf(m);
  const int first = visibleWindow(6, static_cast<int>(rows.size()), 5).start;
  EXPECT_EQ(first, std::min<int>(4, static_cast<int>(rows.size()) - 5));
  EXPECT_EQ(click(g.mainLeft + 4, g.composerTop + 1), Labels{});
  EXPECT_EQ(m.input.value(), rows[static_cast<size_t>(first + 1)].Value);
  EXPECT_EQ(m.commandIndex, 0);
  // Left of the composer nothing happens.
  m.input.setValue("/");
  click(g.mainLeft - 1, mainGeometryOf(m).composerTop);
  EXPECT_EQ(m.input.value(), "/");
}

TEST_F(MainScreenMouseTest, AttachmentRowsAndTheComposerBox) {
  for (const char* name : {"a.go", "b.go", "c.go", "d.go", "e.go"}) m.attachments.push_back(projectFile(name));
  const mainGeometry g = mainGeometryOf(m);
  const int a = g.composerTop;  // no palette rows
  click(40, a + 1);
  EXPECT_EQ(m.mode, modeAttachment);
  EXPECT_EQ(m.attachmentIndex, 1);
  EXPECT_EQ(m.attachmentBackMode, modeMain);
  m.mode = modeMain;
  click(40, a);
  EXPECT_EQ(m.mode, modeAttachment);
  EXPECT_EQ(m.attachmentIndex, 0);
  m.mode = modeMain;
  // The third row sums up the other three: the list, on the first of them.
  click(40, a + 2);
  EXPECT_EQ(m.mode, modeAttachments);
  EXPECT_EQ(m.attachmentIndex, 2);
  m.mode = modeMain;
  // Below them the composer box takes the focus.
  m.input.blur();
  EXPECT_EQ(click(40, a + 3), Labels{"cursorBlink"});
  EXPECT_TRUE(m.input.focused());
  m.input.blur();
  click(40, g.footerTop);  // the footer
  EXPECT_FALSE(m.input.focused());
}

TEST_F(MainScreenMouseTest, TheWheelScrollsTheTimelineOnly) {
  setConversation(m, m.sessions[0], "c1");
  nodeList list;
  for (int i = 101; i <= 160; ++i) list.appendNode(testing_node::node("c1", "n" + std::to_string(i), i));
  m.nodes["c1"] = list;
  refreshViewport(m);
  const int bottom = m.viewport.yOffset();
  ASSERT_GT(bottom, 6);
  EXPECT_EQ(labels(handleMouse(m, mouseAt(40, 10, term::MouseButton::WheelUp))), Labels{});
  EXPECT_EQ(m.viewport.yOffset(), bottom - 3);
  handleMouse(m, mouseAt(40, 2, term::MouseButton::WheelUp));  // the frame's top border counts
  EXPECT_EQ(m.viewport.yOffset(), bottom - 6);
  for (const auto& [x, y] : {std::pair{10, 10}, {40, 0}, {40, 35}, {40, 39}}) {
    handleMouse(m, mouseAt(x, y, term::MouseButton::WheelDown));  // sidebar, header, composer, footer
    EXPECT_EQ(m.viewport.yOffset(), bottom - 6) << x << "," << y;
  }
  handleMouse(m, mouseAt(40, 33, term::MouseButton::WheelDown, term::MouseAction::Release));
  EXPECT_EQ(m.viewport.yOffset(), bottom - 3);
  // At the top of a chain whose history is incomplete, a notch up loads the
  // older page.
  m.historyComplete["c1"] = false;
  m.viewport.gotoTop();
  EXPECT_EQ(labels(handleMouse(m, mouseAt(40, 10, term::MouseButton::WheelUp))), Labels{"loadOlderHistory"});
}

TEST_F(MainScreenMouseTest, SmallScreensAndClicksOutsideEveryRegion) {
  for (const auto& [width, height] : {std::pair{1, 1}, {20, 6}, {87, 12}, {88, 12}}) {
    m.Update(term::WindowSizeMsg{width, height});
    for (int y = -1; y <= height; ++y) {
      for (int x = -1; x <= width; x += 3) {
        handleMouse(m, mouseAt(x, y));
        handleMouse(m, mouseAt(x, y, term::MouseButton::WheelDown));
        m.mode = modeMain;
        m.busy = false;
      }
    }
  }
  // No sidebar below 88 columns: the left edge is the timeline's.
  m.Update(term::WindowSizeMsg{80, 24});
  EXPECT_EQ(mainGeometryOf(m).sidebarWidth, 0);
  m.status = "";
  click(0, 4);
  EXPECT_EQ(m.status, "");
}

}  // namespace
}  // namespace ozmira::tui
