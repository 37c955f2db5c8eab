/*
 * Drives the project-context panel without a screen: keys, clicks and wheel steps go straight to
 * the handlers, and the tests compare the index, the loading mark, the status line and the labels
 * of the returned commands. Results are applied by hand, so no request runs except in the last
 * test, where the peer socket answers one. The fixture holds 40 files on a 120 x 40 screen, which
 * makes a page 15 rows; a test that needs other sizes changes them first.
 */
#include "tui/config/context_panel.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "base/json.h"
#include "term/key.h"
#include "tui/config/context_requests.h"
#include "tui/config/context_test_support.h"
#include "tui/state/model_test_support.h"

namespace ozmira::tui {
namespace {

using testing_model::Labels;
using testing_model::labels;

class ContextPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 120 x 40 screen: the default rectangle is 30 rows, so 15 file rows.
    m.width = 120;
    m.height = 40;
    m.workspaceContext = testing_context::contextWithFiles(40);
  }

  Labels press(std::string_view key) { return labels(handleContextKey(m, term::makeKey(key))); }

  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());
};

TEST_F(ContextPanelTest, OpeningAlwaysRequestsAndKeepsTheSelectionInsideTheFiles) {
  // An index past the 40 files, as a shorter list would leave it; opening clamps it to 39 before
  // any answer arrives.
  m.contextIndex = 99;
  EXPECT_EQ(labels(openWorkspaceContext(m)), Labels{"loadWorkspaceContext"});
  EXPECT_EQ(m.mode, modeWorkspaceContext);
  EXPECT_EQ(m.contextIndex, 39);
  EXPECT_TRUE(m.contextLoading);
  EXPECT_EQ(m.status, "Refreshing project context...");
  // Again while the first is outstanding: another request.
  EXPECT_EQ(labels(openWorkspaceContext(m)), Labels{"loadWorkspaceContext"});

  m.workspaceContext.InstructionFiles.clear();
  openWorkspaceContext(m);
  EXPECT_EQ(m.contextIndex, 0);
}

TEST_F(ContextPanelTest, KeysMoveWithoutWrappingAndClamp) {
  struct Case {
    const char* key;
    int64_t from;
    int64_t want;
  };
  // A page is 15 rows: 20 + 15 gives 35, while 30 + 15 = 45 is cut to 39 and 10 - 15 to 0. An
  // index of 77 becomes 39 because the clamp follows the step.
  const Case cases[] = {
      {"up", 0, 0},        {"k", 5, 4},          {"down", 39, 39},   {"j", 5, 6},
      {"home", 20, 0},     {"ctrl+home", 20, 0}, {"end", 3, 39},     {"ctrl+end", 3, 39},
      {"pgup", 20, 5},     {"pgup", 10, 0},      {"pgdown", 20, 35}, {"pgdown", 30, 39},
      {"down", 77, 39},    {"x", 7, 7},  // an index left outside is brought back by a move
  };
  for (const Case& c : cases) {
    m.contextIndex = c.from;
    EXPECT_EQ(press(c.key), Labels{}) << c.key;
    EXPECT_EQ(m.contextIndex, c.want) << c.key << " from " << c.from;
  }
  // With no files the upper bound of the clamp is 0, not -1, so these keys must each end at 0.
  m.workspaceContext.InstructionFiles.clear();
  for (const char* key : {"up", "down", "end", "pgdown"}) {
    press(key);
    EXPECT_EQ(m.contextIndex, 0) << key;
  }
}

TEST_F(ContextPanelTest, ASmallPanelPagesByOneRow) {
  EXPECT_EQ(contextPageRows(30), 15);
  EXPECT_EQ(contextPageRows(16), 1);
  // 12 - 15 is negative, and the floor of one row keeps the page keys moving.
  EXPECT_EQ(contextPageRows(12), 1);
  m.height = 24;  // a default rectangle of 18 rows: 3 file rows
  m.contextIndex = 10;
  press("pgdown");
  EXPECT_EQ(m.contextIndex, 13);
  m.height = 20;  // 16 rows: one
  press("pgdown");
  EXPECT_EQ(m.contextIndex, 14);
}

TEST_F(ContextPanelTest, RefreshRunsOnceAtATimeAndCloseKeys) {
  m.mode = modeWorkspaceContext;
  EXPECT_EQ(press("r"), Labels{"loadWorkspaceContext"});
  EXPECT_TRUE(m.contextLoading);
  EXPECT_EQ(m.status, "Refreshing project context...");
  // A changed status would show that the second r got past the loading check.
  m.status = "kept";
  EXPECT_EQ(press("r"), Labels{});  // while one runs
  EXPECT_EQ(m.status, "kept");
  for (const char* key : {"q", "esc", "enter"}) {
    m.mode = modeWorkspaceContext;
    EXPECT_EQ(press(key), Labels{}) << key;
    EXPECT_EQ(m.mode, modeMain) << key;
  }
}

TEST_F(ContextPanelTest, AClickSelectsTheFileDrawnOnItsRow) {
  const modalRect rect{0, 0, 102, 30};  // 15 file rows from body row 6
  m.workspaceContext = testing_context::contextWithFiles(10);
  struct Case {
    int64_t from;
    int row;
    int64_t want;
  };
  // Body row 6 is the first file row, so row 9 is index 3. Ten files fill rows 6 to 15; row 16 is
  // blank and row 21 lies past the 15 file rows, so both keep the selection.
  const Case cases[] = {
      {0, 9, 3},    // the list area's fourth row
      {0, 5, 0},    // the heading
      {4, 6, 0},    // the first row shows the first file: ten fit
      {4, 15, 9},   // the last file
      {4, 16, 4},   // below the last file
      {4, 21, 4},   // past the list area
  };
  for (const Case& c : cases) {
    m.contextIndex = c.from;
    handleContextMouse(m, rect, c.row);
    EXPECT_EQ(m.contextIndex, c.want) << "row " << c.row;
  }
  // With more files than rows the window follows the selection.
  m.workspaceContext = testing_context::contextWithFiles(40);
  m.contextIndex = 20;  // window 13..27
  // The first visible row is file 13, not file 0, so the click has to add the start of the window.
  handleContextMouse(m, rect, 6);
  EXPECT_EQ(m.contextIndex, 13);
  m.workspaceContext.InstructionFiles.clear();
  m.contextIndex = 0;
  handleContextMouse(m, rect, 6);
  EXPECT_EQ(m.contextIndex, 0);
}

TEST_F(ContextPanelTest, TheWheelMovesByItsStepClamped) {
  m.contextIndex = 2;
  handleContextWheel(m, -3);
  EXPECT_EQ(m.contextIndex, 0);
  handleContextWheel(m, +3);
  EXPECT_EQ(m.contextIndex, 3);
  m.contextIndex = 38;
  handleContextWheel(m, +3);
  EXPECT_EQ(m.contextIndex, 39);
}

TEST_F(ContextPanelTest, AResultReplacesTheContextOrKeepsIt) {
  m.busy = true;
  m.contextLoading = true;
  m.contextIndex = 5;
  // Three files replace the list while the index is 5, so it is cut to 2.
  handleWorkspaceContextResult(m, {testing_context::contextWithFiles(3), std::nullopt, m.transport});
  EXPECT_FALSE(m.contextLoading);
  EXPECT_TRUE(m.busy);  // left alone
  EXPECT_EQ(m.workspaceContext, testing_context::contextWithFiles(3));
  EXPECT_EQ(m.contextIndex, 2);
  EXPECT_EQ(m.status, "Project context refreshed");

  m.contextLoading = true;
  // The message's empty context must be ignored on failure; the three files and the index stay.
  handleWorkspaceContextResult(m, {{}, base::Error("context deadline exceeded"), m.transport});
  EXPECT_FALSE(m.contextLoading);
  EXPECT_EQ(m.status, "Project context refresh failed: context deadline exceeded");
  EXPECT_EQ(m.workspaceContext, testing_context::contextWithFiles(3));
  EXPECT_EQ(m.contextIndex, 2);

  handleWorkspaceContextResult(m, {protocol::WorkspaceContext{}, std::nullopt, m.transport});
  EXPECT_EQ(m.contextIndex, 0);
}

TEST_F(ContextPanelTest, TheRequestSendsTheWorkingDirectory) {
  term::Cmd cmd = loadWorkspaceContextCmd(m.transport, "/work/project");
  // The command waits for its reply, so it runs on another thread while this one reads the request
  // and answers with the same id.
  auto running = std::async(std::launch::async, [&cmd] { return cmd.run(); });
  const std::string request = peer.readLine();
  auto parsed = base::json::parse(request);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ((*parsed)["method"], "workspace.context");
  // Compared as parsed JSON, so spacing and key order don't matter.
  EXPECT_EQ((*parsed)["params"], base::json::parse(R"({"cwd":"/work/project"})").value());
  peer.send(R"({"id":")" + (*parsed)["id"].get<std::string>() +
            R"(","result":{"cwd":"/work/project","project_root":"/work","instruction_files":[{"path":"AGENTS.md",)"
            R"("size_bytes":10,"included_bytes":10}]}})");
  const auto msg = std::any_cast<workspaceContextResultMsg>(running.get());
  EXPECT_FALSE(msg.err);
  EXPECT_EQ(msg.source, m.transport);
  ASSERT_EQ(msg.context.InstructionFiles.size(), 1u);
  EXPECT_EQ(msg.context.InstructionFiles[0].Path, "AGENTS.md");
}

}  // namespace
}  // namespace ozmira::tui
