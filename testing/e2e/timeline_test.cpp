// Tool calls in the real ozmira binary in tmux, against the test runtime:
// their rows, Ctrl+O opening the last one to its patch, a running tool's
// spinner turning until its result arrives, a long chain leaving the
// screen for a new session, a long chain resized and scrolled through, and
// its start reached while the user reads below the top.
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using nlohmann::json;

class TimelineE2E : public TmuxClientTest {
 protected:
  // Starts with the one session "Long talk", whose chain c-long holds
  // `nodes`, and resumes it from the sessions panel; `methods` adds
  // replies of the runtime.
  void resumeLongTalk(const json& nodes, json methods = json::object()) {
    const json session{{"id", "s-long"}, {"chain_id", "c-long"}, {"cwd", "/w"}, {"title", "Long talk"}};
    methods["session.resume"] = {{"result", {{"session", session}, {"chain_id", "c-long"}}}};
    methods["chain.nodes"] = {{"result", nodes}};
    start({{"sessions", {session}},
           {"chains", {{{"id", "c-long"}, {"session_id", "s-long"}, {"status", "open"}, {"depth", 1}}}},
           {"methods", methods}});
    press({"C-r"});
    expectScreen("Long talk");
    press({"Enter"});
  }
  // A wheel step down over the timeline.
  void wheelDown() { ASSERT_TRUE(tmux->sendBytes(fmt::format("\x1b[<65;{};{}M", 60, 15))); }
};

// The rows inside the timeline's frame.
std::vector<std::string> timelineRows(const std::string& screen) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < screen.size();) {
    size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    const std::string line = screen.substr(at, end - at);
    if (const size_t frame = line.find("││"); frame != std::string::npos) rows.push_back(line.substr(frame));
    at = end + 1;
  }
  return rows;
}

// The spinner glyph at the start of the row holding `label`, or "".
std::string rowGlyph(const std::string& screen, const std::string& label) {
  const size_t at = screen.find("  " + label);
  if (at == std::string::npos) return {};
  const size_t bar = screen.rfind("│ ", at);
  if (bar == std::string::npos) return {};
  const size_t from = bar + std::string("│ ").size();
  return screen.substr(from, at - from);
}

TEST_F(TimelineE2E, ToolRowsExpandToTheirPatchAndTheSpinnerStopsAtTheResult) {
  json edit = {{"node_type", "tool_call"},
               {"content",
                {{"tool_name", "edit_file"},
                 {"call_id", "edit-1"},
                 {"args", {{"path", "/w/src/lexer.go"}, {"old_text", "keep\nold line"}, {"new_text", "keep\nnew line"}}}}}};
  json edited = {{"node_type", "tool_result"},
                 {"content", {{"tool_name", "edit_file"}, {"call_id", "edit-1"}, {"output", "applied"}}}};
  json run = {{"node_type", "tool_call"},
              {"content", {{"tool_name", "bash"}, {"call_id", "run-1"}, {"args", {{"command", "go test ./..."}}}}}};
  json ran = {{"node_type", "tool_result"},
              {"content", {{"tool_name", "bash"}, {"call_id", "run-1"}, {"output", "ok  parser"}}}};
  start({{"agent_turn", agentTurn("c-tools", json::array({turnStep(200, run), turnStep(200, edit),
                                                         turnStep(200, edited), turnStep(4000, ran)}))}});
  send("fix the lexer");
  expectScreen("EDIT   src/lexer.go  -1 +1   ▸ result");
  expectScreen("TERMINAL   go test ./...   ▸ running");

  // The spinner turns while the command runs.
  std::set<std::string> glyphs;
  auto turning = tmux->waitFor([&](const std::string& screen) {
    if (shows(screen, "▸ running")) glyphs.insert(rowGlyph(screen, "TERMINAL"));
    return glyphs.size() >= 3;
  });
  ASSERT_TRUE(turning) << turning.error().message();

  // Ctrl+O opens the last entry: the edit, down to its patch.
  ASSERT_TRUE(tmux->sendKeys({"C-o"}));
  expectScreen("Tool details expanded · Ctrl+O collapses");
  expectScreen("EDIT   src/lexer.go  -1 +1   ▾ result");
  expectScreen("│ PATCH");
  expectScreen("│ --- a/src/lexer.go");
  expectScreen("│ @@ hunk 1  -2 +2 @@");
  expectScreen("│ -old line");
  expectScreen("│ +new line");

  // The result stops the spinner.
  expectScreen("✓  TERMINAL   go test ./...   ▸ result");
  const std::string settled = rowGlyph(*tmux->capture(), "TERMINAL");
  EXPECT_EQ(settled, "✓");
}

// A chain of many tools put out of view for a new session: nothing of it
// stays on screen, and Ctrl+O finds nothing of it to open.
TEST_F(TimelineE2E, ANewSessionAfterALongChainShowsNothingOfIt) {
  json nodes = json::array();
  for (int i = 1; i <= 1500; ++i) {
    const std::string id = "probe-" + std::to_string(i);
    nodes.push_back({{"id", "call-" + id}, {"chain_id", "c-long"}, {"sequence", 2 * i - 1}, {"node_type", "tool_call"},
                     {"content", {{"tool_name", "probe"}, {"call_id", id}}}});
    nodes.push_back({{"id", "result-" + id}, {"chain_id", "c-long"}, {"sequence", 2 * i}, {"node_type", "tool_result"},
                     {"content", {{"tool_name", "probe"}, {"call_id", id}, {"output", "fine"}}}});
  }
  resumeLongTalk(nodes);
  expectScreen("PROBE ×1500");

  send("/new");
  expectScreen(kNewSession);
  press({"C-o"});
  ASSERT_TRUE(tmux->sendText("still here"));
  expectScreen("still here");
  const std::string screen = *tmux->capture();
  EXPECT_FALSE(shows(screen, "PROBE")) << screen;
  EXPECT_FALSE(shows(screen, "Tool details expanded")) << screen;
}

// A width change of a long chain draws its end at once; scrolled to the
// top and back, every line in view is drawn, the rest rendered meanwhile.
TEST_F(TimelineE2E, ALongChainResizedShowsWhateverItScrollsTo) {
  json nodes = json::array();
  for (int i = 1; i <= 3000; ++i) {
    nodes.push_back({{"id", "n" + std::to_string(i)}, {"chain_id", "c-long"}, {"sequence", i},
                     {"node_type", "transmission"},
                     {"content", {{"text", "message " + std::to_string(i) + " of the long talk"}}}});
  }
  resumeLongTalk(nodes);
  expectScreen("message 3000 of the long talk");

  ASSERT_TRUE(tmux->resize(100, 40));
  expectScreen("message 3000 of the long talk");
  press({"C-Home"});
  expectScreen("message 1 of the long talk");
  press({"C-End"});
  expectScreen("message 3000 of the long talk");
  expectScreen("Following latest activity");
}

// Read a few lines below the top while the page before the oldest stored
// node loads, which finds that node the chain's first: the hint line above
// it goes, and every line on screen stays on its row.
TEST_F(TimelineE2E, TheStartReachedBelowTheTopLeavesEveryLineOnItsRow) {
  json nodes = json::array();
  for (int i = 102; i <= 601; ++i) nodes.push_back(messageNode("c-long", i, fmt::format("message {} of the long talk", i)));
  resumeLongTalk(nodes, {{"chain.nodes.page",
                          {{"result", {{"nodes", json::array()}, {"reached_start", true}}}, {"delay_ms", 3000}}}});
  expectScreen("message 601 of the long talk");
  press({"C-Home"});
  expectScreen("loading earlier history...");
  wheelDown();
  auto reading = tmux->waitFor([](const std::string& screen) {
    return !shows(screen, "loading earlier history...") && !shows(screen, "message 102 of") &&
           shows(screen, "message 103 of") && !shows(screen, "Reached the beginning");
  });
  ASSERT_TRUE(reading) << reading.error().message();
  const std::vector<std::string> before = timelineRows(*reading);

  auto reached = tmux->waitForText("Reached the beginning of this chain");
  ASSERT_TRUE(reached) << reached.error().message();
  EXPECT_EQ(timelineRows(*reached), before) << *reached;
  EXPECT_EQ(requests("chain.nodes.page").size(), 1u);
}

}  // namespace
}  // namespace ozmira::e2e
