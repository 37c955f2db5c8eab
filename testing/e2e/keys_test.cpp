// The main screen's keys in the real ozmira binary in tmux, against the test
// runtime: previewing recent sessions from the sidebar and opening one,
// cycling a session's chains, the two-press stop, and Ctrl+C.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using KeysE2E = TmuxClientTest;

// The first line of the screen: the header.
std::string header(const std::string& screen) { return screen.substr(0, screen.find('\n')); }

// Each chain's history is one distinct line, so the text on screen tells which chain is shown. The
// steps build on each other: the selection left by the preview part decides what Enter opens, and
// the chain opened there is where the Tab part starts.
TEST_F(KeysE2E, TheSidebarPreviewsARecentSessionEnterOpensItAndTabCyclesItsChains) {
  const json alpha{{"id", "s-alpha"}, {"chain_id", "c-alpha"}, {"cwd", "/w"}, {"title", "Alpha talk"}};
  const json beta{{"id", "s-beta"}, {"chain_id", "c-beta"}, {"cwd", "/w"}, {"title", "Beta talk"}};
  // The reply to session.resume is fixed and names alpha whatever is asked for, so the "Resumed"
  // line alone can't prove the right row was opened; the recorded params are compared for that.
  start({{"sessions", {alpha, beta}},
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
          {{"c-alpha", {messageNode("c-alpha", 1, "alpha history")}},
           {"c-kid", {messageNode("c-kid", 1, "kid history")}},
           {"c-beta", {messageNode("c-beta", 1, "beta history")}}}},
         {"methods", {{"session.resume", {{"result", {{"session", alpha}, {"chain_id", "c-alpha"}}}}}}}});

  press({"Down"});
  expectScreen("Preview · Alpha talk · Enter to open");
  expectScreen("alpha history");
  press({"Down"});
  expectScreen("Preview · Beta talk · Enter to open");
  expectScreen("beta history");
  press({"Up"});
  expectScreen("Preview · Alpha talk · Enter to open");
  EXPECT_TRUE(requests("session.resume").empty());  // a preview does not attach

  press({"Enter"});
  expectScreen("Resumed · c-alpha");
  // The status line has already appeared, so the request is on record by now. The size is asserted
  // first because resumed[0] on an empty list would be undefined.
  const auto resumed = requests("session.resume");
  ASSERT_EQ(resumed.size(), 1u);
  EXPECT_EQ(resumed[0]["params"], (json{{"chain_id", "c-alpha"}, {"cwd", "/w"}, {"session_id", "s-alpha"}}));

  // Alpha's session has two chains, so Tab goes c-alpha to c-kid and then wraps back to c-alpha.
  // c-beta belongs to another session and is not visited.
  press({"Tab"});
  expectScreen("Switched · Kid errand");
  expectScreen("kid history");
  // Only the first line is searched, since the status line just matched also contains "Kid errand"
  // and would satisfy a search of the whole screen.
  auto screen = tmux->waitFor([](const std::string& s) { return shows(header(s), "Kid errand"); });
  EXPECT_TRUE(screen) << screen.error().message();
  press({"Tab"});
  expectScreen("Switched · Alpha talk");
  screen = tmux->waitFor([](const std::string& s) { return shows(header(s), "Alpha talk"); });
  EXPECT_TRUE(screen) << screen.error().message();
  // Going back from the first chain wraps to the last, which with two chains is again the kid.
  press({"BTab"});
  expectScreen("Switched · Kid errand");
}

TEST_F(KeysE2E, EscTwiceWithinTwoSecondsStopsTheWorkingChain) {
  // The 60000 ms step keeps the turn unfinished while the keys are pressed. The 1500 ms delay on
  // chain.stop holds back the reply so the "Stopping" text can be seen, and the single id in the
  // result gives the count in "Stopped 1 chain(s)".
  start({{"agent_turn",
          agentTurn("c-run", json::array({{{"after_ms", 100},
                                           {"node", {{"node_type", "thinking"}, {"content", {{"text", "pondering"}}}}}},
                                          {{"after_ms", 60000},
                                           {"node", {{"node_type", "transmission"}, {"content", {{"text", "late"}}}}}}}))},
         {"methods", {{"chain.stop", {{"result", {{"stopped_chain_ids", {"c-run"}}}}, {"delay_ms", 1500}}}}}});
  send("think hard");
  expectScreen("esc stop");  // the footer's hint while the chain works

  press({"Escape"});
  expectScreen("Press Esc again to stop this chain");  // the footer cuts the rest
  // The first press only asks for confirmation, so nothing may have been sent yet.
  EXPECT_TRUE(requests("chain.stop").empty());
  press({"Escape"});
  expectScreen("Stopping current chain...");
  expectScreen("Stopped 1 chain(s) · next message resumes");
  const auto stops = requests("chain.stop");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0]["params"], (json{{"chain_id", "c-run"}, {"cwd", "/w"}}));
}

TEST_F(KeysE2E, CtrlCExitsWithStatusZeroFromTheMainScreenAndFromAPanel) {
  // Ctrl+C ends the client, so each pass starts its own.
  for (bool panel : {false, true}) {
    start(json::object());
    if (panel) {
      press({"C-r"});
      // Wait until the main screen's ready text is gone, or Ctrl+C could arrive before the panel
      // opens and repeat the first case.
      ASSERT_TRUE(tmux->waitFor([](const std::string& s) { return !shows(s, kReady); }));
    }
    press({"C-c"});
    expectExit(0);
  }
}

}  // namespace
}  // namespace ozmira::e2e
