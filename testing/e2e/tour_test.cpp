// A tour of the real ozmira binary in tmux as a user meets it, one journey
// per test, each from a fresh client against the test runtime playing the
// tour's scenario (tour.json): a message and the agent's turn, a tool opened
// and the reply copied to a real clipboard, an older session resumed and
// paged, a model picked, a setting edited, a second runtime added and
// switched to, and the runtime shut down. Each journey reads only the screen
// and the runtimes' request logs.
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "desktop/desktop_servers.h"
#include "e2e/e2e_support.h"
#include "e2e/tmux_client.h"
#include "text/cellgrid.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The older session's history: more nodes than the 500 a resume loads.
constexpr int kLexerHistory = 520;
// The oldest of the nodes the resume loads.
constexpr int kFirstLoaded = kLexerHistory - 500 + 1;

// The tour's scenario, with the older session's long history added.
json tourScenario() {
  json scenario = scenarioFile("tour.json");
  if (!scenario.is_object()) return json::object();
  json nodes = json::array();
  for (int i = 1; i <= kLexerHistory; ++i) nodes.push_back(messageNode("c-lexer", i, fmt::format("lexer note {}", i)));
  scenario["nodes"]["c-lexer"] = std::move(nodes);
  return scenario;
}

// The reply the agent's turn ends with.
std::string tourReply() {
  return tourScenario()["agent_turn"]["steps"].back()["node"]["content"]["text"].get<std::string>();
}

// The numbers of the history notes a screen shows, top to bottom.
std::vector<int> notesOn(const std::string& screen) {
  std::vector<int> out;
  const std::string mark = "lexer note ";
  for (size_t at = screen.find(mark); at != std::string::npos; at = screen.find(mark, at + 1)) {
    out.push_back(std::atoi(screen.c_str() + at + mark.size()));
  }
  return out;
}

class TourE2E : public TmuxClientTest {
 protected:
  // A fresh client against the tour's runtime, in 24-bit colour.
  void startTour(std::vector<std::string> env = {}) {
    env.push_back("COLORTERM=truecolor");
    start(tourScenario(), std::move(env));
  }

  // The screen with escapes once its text shows the needle.
  std::string colouredScreenWith(const std::string& needle) {
    auto screen = tmux->waitFor([&](const std::string& s) { return shows(text::decodeCells(s).text(), needle); },
                                20s, true);
    EXPECT_TRUE(screen) << screen.error().message();
    return screen ? *screen : "";
  }

  // Stopped before the session's folder, which holds its files, is removed.
  std::unique_ptr<DaemonFormRuntime> secondRuntime_;
};

TEST_F(TourE2E, AMessageBringsTheAgentsTurnWithItsPatchAndHighlightedCode) {
  startTour();
  send("the counter is off by one");
  expectScreen("Attached · c-tour");
  expectScreen("The counter starts one too low; fix the start value.");
  expectScreen("✓  EDIT   src/count.cpp  -1 +1   ▸ result");
  expectScreen("▍Counter fixed");
  // In the order the agent worked.
  const int asked = rowOf("the counter is off by one");
  const int thought = rowOf("The counter starts one too low");
  const int edited = rowOf("EDIT   src/count.cpp");
  const int replied = rowOf("Counter fixed");
  EXPECT_LT(asked, thought);
  EXPECT_LT(thought, edited);
  EXPECT_LT(edited, replied);
  const std::string reply = colouredScreenWith("All tests pass.");
  EXPECT_FALSE(shows(reply, "**one**")) << reply;
  EXPECT_TRUE(cellOf(reply, "one:").bold);
  // The code block is highlighted by token: a type in the accent colour, a
  // keyword purple, a number orange, a comment dim and italic.
  EXPECT_EQ(cellOf(reply, "int start").foreground, text::SgrColor::hex("#64D2FF"));
  EXPECT_EQ(cellOf(reply, "return 1").foreground, text::SgrColor::hex("#BF5AF2"));
  EXPECT_EQ(cellOf(reply, "1; //").foreground, text::SgrColor::hex("#FF9F0A"));
  EXPECT_EQ(cellOf(reply, "// first").foreground, text::SgrColor::hex("#636366"));
  EXPECT_TRUE(cellOf(reply, "// first").italic);

  // The edit opens to its patch, the changed lines on dark red and green.
  press({"C-o"});
  expectScreen("EDIT   src/count.cpp  -1 +1   ▾ result");
  expectScreen("│ --- a/src/count.cpp");
  const std::string patch = colouredScreenWith("+  return 1;");
  EXPECT_EQ(cellOf(patch, "-  return 0;").background, text::SgrColor::hex("#8B2E2E"));
  EXPECT_EQ(cellOf(patch, "+  return 1;").background, text::SgrColor::hex("#1F6B3A"));

  const auto sent = requests("message.send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"], (json{{"cwd", "/w"}, {"text", "the counter is off by one"}}));
  const auto history = requests("chain.nodes");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0]["params"], (json{{"chain_id", "c-tour"}, {"limit", 500}}));
}

TEST_F(TourE2E, AClickOpensAToolAndCtrlYCopiesTheReplyToTheClipboard) {
  auto x = testdesktop::XServer::start();
  ASSERT_TRUE(x) << x.error().message();
  // Only X11 is offered, so the client copies with xclip.
  startTour({"DISPLAY=" + (*x)->display(), "WAYLAND_DISPLAY="});
  send("the counter is off by one");
  expectScreen("All tests pass.");
  const int row = rowOf("EDIT   src/count.cpp  -1 +1   ▸ result");
  ASSERT_GT(row, 2);
  click(60, row);
  expectScreen("EDIT   src/count.cpp  -1 +1   ▾ result");
  expectScreen("│ PATCH");
  expectScreen("Tool details expanded · Ctrl+O collapses");

  press({"C-y"});
  expectScreen("Copied latest response · xclip");
  EXPECT_EQ(xClipboard((*x)->display()), tourReply());
}

TEST_F(TourE2E, AnOlderSessionIsResumedAndItsHistoryPagedIn) {
  startTour();
  press({"C-r"});
  expectScreen("Port the lexer");
  press({"Enter"});
  expectScreen("Resumed · c-lexer");
  expectScreen(fmt::format("lexer note {}", kLexerHistory));
  const auto resumed = requests("session.resume");
  ASSERT_EQ(resumed.size(), 1u);
  EXPECT_EQ(resumed[0]["params"], (json{{"chain_id", "c-lexer"}, {"cwd", "/w"}, {"session_id", "s-lexer"}}));
  const auto history = requests("chain.nodes");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0]["params"], (json{{"chain_id", "c-lexer"}, {"limit", 500}}));

  // PgUp reads back; the top of what was loaded asks for the older nodes.
  press({"PPage"});
  const std::string newest = fmt::format("lexer note {}", kLexerHistory);
  auto scrolled = tmux->waitFor([&](const std::string& s) { return !shows(s, newest); });
  ASSERT_TRUE(scrolled) << scrolled.error().message();
  press({"C-Home"});
  expectScreen("Reached the beginning of this chain");
  press({"C-Home"});
  expectScreen("lexer note 1 ");  // not 10 or 100
  // Paging down over the seam between the page and the first load: every
  // note once, in order. A screen caught in the middle of a redraw may mix
  // two frames, so each page waits for a whole one.
  for (int last = 0; last <= kFirstLoaded;) {
    auto screen = tmux->waitFor([&](const std::string& s) {
      const std::vector<int> notes = notesOn(s);
      if (notes.empty() || notes.back() <= last) return false;
      for (size_t i = 1; i < notes.size(); ++i) {
        if (notes[i] != notes[i - 1] + 1) return false;
      }
      return true;
    });
    ASSERT_TRUE(screen) << screen.error().message();
    last = notesOn(*screen).back();
    press({"NPage"});
  }
  const auto pages = requests("chain.nodes.page");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0]["params"], (json{{"chain_id", "c-lexer"}, {"before_seq", kFirstLoaded}, {"limit", 500}}));
}

TEST_F(TourE2E, AModelPickedInThePanelIsSelectedAndShownInTheHeader) {
  startTour();
  expectScreen("Thinking  ›  Acme  ›  alpha-model");
  ASSERT_NO_FATAL_FAILURE(pickBetaModelForThinking());
  press({"Escape"});
  expectScreen("Thinking  ›  Acme  ›  beta-model");
}

TEST_F(TourE2E, ASettingEditedInCtrlGIsSavedAsItsParsedValue) {
  startTour();
  press({"C-g"});
  expectScreen("Ozmira Settings");
  expectScreen("Turn limit per message");
  press({"Down"});
  expectScreen("Sampling temperature");
  press({"Enter"});
  expectScreen("EDITING · type the new value");
  press({"BSpace", "BSpace", "BSpace"});
  ASSERT_TRUE(tmux->sendText("0.25"));
  expectScreen("0.25");
  press({"Enter"});
  auto saved = tmux->waitFor([&](const std::string&) { return !requests("config.update").empty(); });
  ASSERT_TRUE(saved) << saved.error().message();
  const auto updates = requests("config.update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["params"], (json{{"key", "general.temperature"}, {"value", 0.25}}));
  press({"Escape"});
  expectScreen("Saved · general.temperature applies immediately");
}

TEST_F(TourE2E, ASecondRuntimeIsAddedAndTheConversationMovesToIt) {
  startTour();
  // The second runtime, in the form the client finds running, with a
  // session of its own and a turn that answers from it.
  const std::string dir = tmux->dir();
  const json second = {
      {"sessions", {{{"id", "s-two"}, {"chain_id", "c-two"}, {"cwd", "/w"}, {"title", "Second talk"}}}},
      {"chains", {{{"id", "c-two"}, {"session_id", "s-two"}, {"status", "open"}}}},
      {"agent_turn",
       agentTurn("c-next", json::array({turnStep(50, {{"node_type", "transmission"},
                                                      {"content", {{"text", "Answered by the second runtime."}}}})}))}};
  std::ofstream(dir + "/second.json") << second.dump();
  auto started = DaemonFormRuntime::start(
      dir, {{"scenario", dir + "/second.json"}, {"request_log", dir + "/second.jsonl"}},
      {"OZMIRA_CODE_SOCKET=" + dir + "/second.sock", "OZMIRA_API_BASE=http://127.0.0.1:0"});
  ASSERT_TRUE(started) << started.error().message();
  secondRuntime_ = std::move(*started);
  auto secondRequests = [&](const std::string& method) {
    std::vector<json> out;
    for (auto& entry : readJsonLines(dir + "/second.jsonl")) {
      if (entry.value("method", "") == method) out.push_back(entry);
    }
    return out;
  };

  send("/runtime add second " + secondRuntime_->apiBase() + " -s " + dir + "/second.sock");
  expectScreen("2 runtime(s)");
  press({"Escape"});
  expectGone("Local and remote Ozmira attach targets");
  expectScreen("Added runtime second");
  send("/runtime use second");
  expectScreen("Active runtime second · " + secondRuntime_->apiBase() + " · 1 session(s) loaded");
  expectScreen("Second talk");
  EXPECT_FALSE(shows(*tmux->capture(), "Port the lexer"));  // the first runtime's sessions are gone
  const auto hellos = secondRequests("hello");
  ASSERT_EQ(hellos.size(), 1u);
  EXPECT_EQ(hellos[0]["params"], (json{{"cwd", "/w"}}));

  send("who answers now");
  expectScreen("Answered by the second runtime.");
  const auto sent = secondRequests("message.send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"], (json{{"cwd", "/w"}, {"text", "who answers now"}}));
  EXPECT_TRUE(requests("message.send").empty());
}

TEST_F(TourE2E, TheRuntimeIsShutDownAndTheClientEnds) {
  startTour();
  send("/shutdown");
  expectScreen("Shut down Ozmira?");
  press({"y"});
  expectExit(0);
  const auto shutdowns = requests("daemon.shutdown");
  ASSERT_EQ(shutdowns.size(), 1u);
  EXPECT_EQ(shutdowns[0]["params"], json::object());
}

}  // namespace
}  // namespace ozmira::e2e
