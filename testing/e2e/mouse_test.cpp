// The mouse in the real ozmira binary in tmux, with raw SGR mouse reports
// against the test runtime: a sidebar row resumes a session and then
// focuses its chains, the wheel scrolls the timeline three lines, a palette
// row completes the command, a tool row opens, and a click in the sessions
// panel resumes the chain under it. 130 x 40: the sidebar is 26 columns
// wide and the timeline frame starts at column 27.
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

class MouseE2E : public TmuxClientTest {
 protected:
  void wheelUp(int x, int y) { ASSERT_TRUE(tmux->sendBytes(fmt::format("\x1b[<64;{};{}M", x + 1, y + 1))); }
};

json alphaSession() { return {{"id", "s-alpha"}, {"chain_id", "c-alpha"}, {"cwd", "/w"}, {"title", "Alpha talk"}}; }

// Alpha's root chain holds a long reply, numbered line by line.
json mouseScenario() {
  std::string text;
  for (int i = 1; i <= 200; ++i) text += fmt::format("{}line {:03}", i > 1 ? "\n" : "", i);
  const json beta{{"id", "s-beta"}, {"chain_id", "c-beta"}, {"cwd", "/w"}, {"title", "Beta talk"}};
  return {{"sessions", {alphaSession(), beta}},
          {"chains",
           {{{"id", "c-alpha"}, {"session_id", "s-alpha"}, {"status", "open"}, {"depth", 1}},
            {{"id", "c-kid"},
             {"session_id", "s-alpha"},
             {"parent_chain_id", "c-alpha"},
             {"purpose", "Kid errand"},
             {"status", "open"},
             {"depth", 2}},
            {{"id", "c-beta"}, {"session_id", "s-beta"}, {"status", "open"}, {"depth", 1}}}},
          {"nodes",
           {{"c-alpha", {messageNode("c-alpha", 1, text)}},
            {"c-kid", {messageNode("c-kid", 1, "kid history")}},
            {"c-beta", {messageNode("c-beta", 1, "beta history")}}}},
          {"methods", {{"session.resume", {{"result", {{"session", alphaSession()}, {"chain_id", "c-alpha"}}}}}}}};
}

TEST_F(MouseE2E, SidebarRowsResumeAndFocusAndTheWheelScrollsTheTimeline) {
  start(mouseScenario());
  // Sidebar row 5 (screen row 7) is the first recent session.
  const int first = rowOf("Alpha talk");
  ASSERT_EQ(first, 7);
  click(10, first);
  expectScreen("Resumed · c-alpha");
  ASSERT_EQ(requests("session.resume").size(), 1u);
  EXPECT_EQ(requests("session.resume")[0]["params"]["chain_id"], "c-alpha");
  expectScreen("line 200");

  // The attached session's second chain, a row further down.
  click(10, 8);
  expectScreen("Switched · Kid errand");
  expectScreen("kid history");
  click(10, 7);
  expectScreen("Switched · Alpha talk");
  expectScreen("line 200");

  // One notch up over the timeline: three lines back.
  wheelUp(60, 15);
  auto scrolled = tmux->waitFor([](const std::string& screen) {
    return shows(screen, "line 197") && !shows(screen, "line 198");
  });
  EXPECT_TRUE(scrolled) << scrolled.error().message();
  // Over the sidebar the wheel does nothing.
  wheelUp(10, 15);
  wheelUp(60, 15);
  scrolled = tmux->waitFor([](const std::string& screen) {
    return shows(screen, "line 194") && !shows(screen, "line 195");
  });
  EXPECT_TRUE(scrolled) << scrolled.error().message();
}

TEST_F(MouseE2E, APaletteRowCompletesItsCommand) {
  start(mouseScenario());
  ASSERT_TRUE(tmux->sendText("/hel"));
  const int row = rowOf("/help");
  ASSERT_GT(row, 0);
  click(40, row);
  auto completed = tmux->waitFor([](const std::string& screen) {
    return shows(screen, "│ /help") && !shows(screen, "│ /hel ");
  });
  EXPECT_TRUE(completed) << completed.error().message();
}

TEST_F(MouseE2E, AClickOnAToolRowOpensIt) {
  json read = {{"node_type", "tool_call"},
               {"content", {{"tool_name", "read_file"}, {"call_id", "r1"}, {"args", {{"path", "/w/lexer.go"}}}}}};
  json readResult = {{"node_type", "tool_result"},
                     {"content", {{"tool_name", "read_file"}, {"call_id", "r1"}, {"output", "package lexer"}}}};
  start({{"agent_turn", agentTurn("c-tool", json::array({{{"after_ms", 50}, {"node", read}},
                                                         {{"after_ms", 50}, {"node", readResult}}}))}});
  send("read the lexer");
  const int row = rowOf("READ   w/lexer.go   ▸ result");
  ASSERT_GT(row, 2);
  click(60, row);
  expectScreen("READ   w/lexer.go   ▾ result");
  expectScreen("│ package lexer");
  expectScreen("Tool details expanded · Ctrl+O collapses");
}

TEST_F(MouseE2E, AClickInTheSessionsPanelResumesTheRowUnderIt) {
  start(mouseScenario());
  press({"C-r"});
  // The panel's rectangle is (9, 5, 112, 30): its body starts on row 10.
  expectScreen("Kid errand");
  click(12, 11);
  expectScreen("Resumed · c-alpha");
  ASSERT_EQ(requests("session.resume").size(), 1u);
  EXPECT_EQ(requests("session.resume")[0]["params"]["chain_id"], "c-kid");
}

}  // namespace
}  // namespace ozmira::e2e
