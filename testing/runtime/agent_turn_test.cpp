#include "runtime/agent_turn.h"

#include <gtest/gtest.h>

#include "runtime/scenario.h"

namespace ozmira::testruntime {
namespace {

json turnScenario() {
  return {
      {"sessions", json::array({{{"id", "old"}, {"chain_id", "c-old"}, {"cwd", "/w"}}})},
      {"nodes", {{"c-demo", json::array({{{"id", "n1"}, {"sequence", 4}}})}}},
      {"agent_turn",
       {{"session", {{"id", "s-demo"}, {"chain_id", "c-demo"}, {"cwd", "/w"}, {"title", "Demo"}}},
        {"chain", {{"id", "c-demo"}, {"status", "running"}}},
        {"steps", json::array({{{"after_ms", 100}, {"node", {{"node_type", "thinking"}}}},
                               {{"after_ms", 50}, {"node", {{"node_type", "transmission"}}}}})}}},
  };
}

TEST(AgentTurn, PlanPushesTheMessageThenTheStepsWithFreshSequences) {
  auto scenario = Scenario::fromJson(turnScenario());
  ASSERT_TRUE(scenario) << scenario.error();
  const auto& turn = scenario->agentTurn();
  ASSERT_TRUE(turn);

  const auto events = turn->plan({{"text", "hello"}});
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event, "session.updated");
  EXPECT_EQ(events[0].data["id"], "s-demo");
  EXPECT_EQ(events[1].data["node_type"], "perception");
  EXPECT_EQ(events[1].data["content"]["text"], "hello");
  std::vector<int64_t> sequences, delays;
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].event, "node.appended");
    EXPECT_EQ(events[i].data["chain_id"], "c-demo");
    sequences.push_back(events[i].data["sequence"].get<int64_t>());
    delays.push_back(events[i].delay.count());
  }
  EXPECT_EQ(sequences, (std::vector<int64_t>{5, 6, 7}));  // after the stored node 4
  EXPECT_EQ(delays, (std::vector<int64_t>{0, 100, 150}));

  const auto again = turn->plan({{"text", "more"}});
  EXPECT_EQ(again[1].data["sequence"], 8);
  EXPECT_NE(again[1].data["id"], events[1].data["id"]);
}

TEST(AgentTurn, TheSessionAndPushedNodesShowOnceStarted) {
  auto scenario = Scenario::fromJson(turnScenario());
  ASSERT_TRUE(scenario) << scenario.error();
  EXPECT_EQ(scenario->replyFor("hello", {{"cwd", "/w"}}).result->at("sessions").size(), 1u);

  auto reply = scenario->replyFor("message.send", {{"text", "hi"}, {"cwd", "/w"}});
  ASSERT_TRUE(reply.result);
  EXPECT_EQ((*reply.result)["chain_id"], "c-demo");
  EXPECT_EQ((*reply.result)["session"]["id"], "s-demo");
  EXPECT_EQ(scenario->replyFor("message.send", {{"chain_id", "c-other"}}).result->at("chain_id"), "c-other");

  const auto events = scenario->agentTurn()->plan({{"text", "hi"}});
  scenario->agentTurn()->record(events[1].data);
  const json hello = *scenario->replyFor("hello", {{"cwd", "/w"}}).result;
  EXPECT_EQ(hello["sessions"].size(), 2u);
  ASSERT_EQ(hello["chains"].size(), 1u);
  EXPECT_EQ(hello["chains"][0]["session_id"], "s-demo");
  EXPECT_EQ(hello["chains"][0]["in_current_cwd"], true);

  const json nodes = *scenario->replyFor("chain.nodes", {{"chain_id", "c-demo"}}).result;
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1]["content"]["text"], "hi");
}

TEST(AgentTurn, AnswerAfterDelaysTheReplyAndTimesTheEventsFromTheRequest) {
  json spec = turnScenario();
  EXPECT_EQ(Scenario::fromJson(spec)->replyFor("message.send", json::object()).delay.count(), 0);
  EXPECT_FALSE(Scenario::fromJson(spec)->agentTurn()->eventsTimedFromRequest());
  spec["agent_turn"]["answer_after_ms"] = 900;
  auto scenario = Scenario::fromJson(spec);
  ASSERT_TRUE(scenario) << scenario.error();
  EXPECT_EQ(scenario->replyFor("message.send", json::object()).delay.count(), 900);
  EXPECT_TRUE(scenario->agentTurn()->eventsTimedFromRequest());
  spec["agent_turn"]["answer_after_ms"] = "soon";
  EXPECT_FALSE(Scenario::fromJson(spec));
}

TEST(AgentTurn, MalformedSpecsAreRefused) {
  for (const json& spec : {json(1), json{{"session", {{"id", "s"}}}},
                           json{{"session", {{"id", "s"}}}, {"chain", {{"id", "c"}}}, {"steps", json::array({1})}},
                           json{{"session", {{"id", "s"}}},
                                {"chain", {{"id", "c"}}},
                                {"steps", json::array({{{"after_ms", -1}, {"node", json::object()}}})}}}) {
    EXPECT_FALSE(Scenario::fromJson({{"agent_turn", spec}})) << spec;
  }
}

}  // namespace
}  // namespace ozmira::testruntime
