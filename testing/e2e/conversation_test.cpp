// A conversation in the real ozmira binary in tmux, against the test
// runtime: a message sent with Enter and its pushed reply, a reply that comes
// before the send is answered, older history paged in from the top, and
// nodes that arrive while the user reads above.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/harness.h"
#include "tmux/tmux_session.h"

namespace ozmira::e2e {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testruntime::TestRuntime;
using testtmux::Session;

constexpr const char* kReady = "Ready when you are";

bool shows(const std::string& screen, std::string_view needle) { return screen.find(needle) != std::string::npos; }

json message(const std::string& chain, int64_t sequence, const std::string& text) {
  return {{"id", "n" + std::to_string(sequence)},
          {"chain_id", chain},
          {"sequence", sequence},
          {"node_type", "transmission"},
          {"role", "assistant"},
          {"content", {{"text", text}}}};
}

// An agent turn answering in chain `chain`.
json turn(const std::string& chain, json steps, std::optional<int> answerAfterMs = std::nullopt) {
  json spec{{"session", {{"id", "s-" + chain}, {"chain_id", chain}, {"cwd", "/w"}, {"title", "Talk"}}},
            {"chain", {{"id", chain}, {"status", "running"}, {"depth", 1}}},
            {"steps", std::move(steps)}};
  if (answerAfterMs) spec["answer_after_ms"] = *answerAfterMs;
  return spec;
}

class ConversationE2E : public ::testing::Test {
 protected:
  void start(const json& scenario) {
    auto started = TestRuntime::start(scenario);
    ASSERT_TRUE(started) << started.error();
    runtime = std::move(*started);
    auto session = Session::start({.command = {OZMIRA_BINARY, "--socket", runtime->socketPath(), "--no-start",
                                               "--cwd", "/w"},
                                   .width = 130,
                                   .height = 40,
                                   .env = {}});
    ASSERT_TRUE(session) << session.error().message();
    tmux = std::move(*session);
    auto screen = tmux->waitForText(kReady);
    ASSERT_TRUE(screen) << screen.error().message();
  }

  void send(const std::string& text) {
    ASSERT_TRUE(tmux->sendText(text));
    ASSERT_TRUE(tmux->waitForText(text));
    ASSERT_TRUE(tmux->sendKeys({"Enter"}));
  }

  void expectScreen(std::string_view text) {
    auto screen = tmux->waitForText(text);
    EXPECT_TRUE(screen) << screen.error().message();
  }

  // The request log's entries for one method.
  std::vector<json> requests(const std::string& method) {
    std::vector<json> out;
    for (auto& entry : runtime->requests()) {
      if (entry.value("method", "") == method) out.push_back(entry);
    }
    return out;
  }

  std::unique_ptr<TestRuntime> runtime;
  std::unique_ptr<Session> tmux;
};

TEST_F(ConversationE2E, AMessageSentWithEnterIsAttachedAndItsReplyShows) {
  start({{"agent_turn", turn("c1-conversation",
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
          turn("c-race",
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
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(shows(*tmux->capture(), " working")) << *tmux->capture();
}

TEST_F(ConversationE2E, OlderHistoryPagesInFromTheTopAndArrivalsWaitForCtrlEnd) {
  json nodes = json::array();
  for (int64_t i = 1; i <= 1200; ++i) nodes.push_back(message("c-long", i, "history line " + std::to_string(i)));
  start({{"nodes", {{"c-long", nodes}}}, {"agent_turn", turn("c-long", json::array())}});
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
  ASSERT_TRUE(runtime->pushEvent("node.appended", message("c-long", 1202, "pushed while reading 1")));
  ASSERT_TRUE(runtime->pushEvent("node.appended", message("c-long", 1203, "pushed while reading 2")));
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
