// A conversation in the real ozmira binary in tmux, against the test
// runtime: a message sent with Enter and its pushed reply, a reply that comes
// before the send is answered, older history paged in from the top, and
// nodes that arrive while the user reads above.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/tmux_client.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

using ConversationE2E = TmuxClientTest;

TEST_F(ConversationE2E, AMessageSentWithEnterIsAttachedAndItsReplyShows) {
  start({{"agent_turn", agentTurn("c1-conversation",
                             json::array({{{"after_ms", 2500},
                                           {"node", {{"node_type", "transmission"},
                                                     {"content", {{"text", "Six times seven is 42."}}}}}}}),
                             1500)}});
  send("what is six times seven");
  expectScreen("Sending...");
  expectScreen("Attached · c1-conve");
  expectScreen("Six times seven is 42.");

  const auto sent = requests("message.send");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"], (json{{"cwd", "/w"}, {"text", "what is six times seven"}}));
  const auto history = requests("chain.nodes");
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history[0]["params"], (json{{"chain_id", "c1-conversation"}, {"limit", 500}}));
  EXPECT_FALSE(requests("chain.list").empty());
}

TEST_F(ConversationE2E, AReplyPushedBeforeTheSendIsAnsweredLeavesTheChainIdle) {
  start({{"agent_turn",
          agentTurn("c-race",
               json::array({{{"after_ms", 100}, {"node", {{"node_type", "thinking"}, {"content", {{"text", "hmm"}}}}}},
                            {{"after_ms", 100},
                             {"node", {{"node_type", "transmission"}, {"content", {{"text", "Already done."}}}}}}}),
               1500)}});
  send("be quick");
  expectScreen("Attached · c-race");
  auto idle = tmux->waitFor([](const std::string& screen) {
    return shows(screen, "Already done.") && !shows(screen, " working");
  });
  ASSERT_TRUE(idle) << idle.error().message();
  // The answer's follow-ups (history, chain list) are asked for and
  // answered at once; a key typed after them shows after their results.
  auto followedUp = tmux->waitFor(
      [&](const std::string&) { return !requests("chain.nodes").empty() && !requests("chain.list").empty(); });
  ASSERT_TRUE(followedUp) << followedUp.error().message();
  ASSERT_TRUE(tmux->sendText("typed after the follow-ups"));
  expectScreen("typed after the follow-ups");
  EXPECT_FALSE(shows(*tmux->capture(), " working")) << *tmux->capture();
}

TEST_F(ConversationE2E, OlderHistoryPagesInFromTheTopAndArrivalsWaitForCtrlEnd) {
  json nodes = json::array();
  for (int64_t i = 1; i <= 1200; ++i) nodes.push_back(messageNode("c-long", i, "history line " + std::to_string(i)));
  start({{"nodes", {{"c-long", nodes}}}, {"agent_turn", agentTurn("c-long", json::array())}});
  send("continue please");
  expectScreen("Attached · c-long");
  expectScreen("history line 1200");

  // The newest 500 nodes (the sent message the last of them) came with the
  // attach; the top asks for the rest.
  ASSERT_TRUE(tmux->sendKeys({"C-Home"}));
  expectScreen("Loaded 500 earlier node(s) · keep scrolling for more");
  ASSERT_TRUE(tmux->sendKeys({"C-Home"}));
  expectScreen("Reached the beginning of this chain");
  ASSERT_TRUE(tmux->sendKeys({"C-Home"}));
  expectScreen("history line 1 ");  // not 10, 100 or 1000
  const auto pages = requests("chain.nodes.page");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[0]["params"], (json{{"chain_id", "c-long"}, {"before_seq", 702}, {"limit", 500}}));
  EXPECT_EQ(pages[1]["params"], (json{{"chain_id", "c-long"}, {"before_seq", 202}, {"limit", 500}}));

  // Read at the top, new nodes are counted, not shown.
  ASSERT_TRUE(runtime->pushEvent("node.appended", messageNode("c-long", 1202, "pushed while reading 1")));
  ASSERT_TRUE(runtime->pushEvent("node.appended", messageNode("c-long", 1203, "pushed while reading 2")));
  expectScreen("2 new update(s) · Ctrl+End follows latest");
  EXPECT_TRUE(shows(*tmux->capture(), "↓2"));
  EXPECT_FALSE(shows(*tmux->capture(), "pushed while reading"));

  ASSERT_TRUE(tmux->sendKeys({"C-End"}));
  expectScreen("pushed while reading 2");
  expectScreen("Following latest activity");
  EXPECT_FALSE(shows(*tmux->capture(), "↓2"));
}

}  // namespace
}  // namespace ozmira::e2e
