/*
 * Drives Scenario through fromJson and replyFor, with documents written in the code instead of
 * files. The node tests share one chain of five nodes and check which sequences come back, while
 * the others build their own sessions, chains or method entries. None of the documents has an
 * agent turn, so the replies come from the loaded data, the method entries and the plain
 * built-ins.
 */
#include "runtime/scenario.h"

#include <gtest/gtest.h>

namespace ozmira::testruntime {
namespace {

// The id follows from the sequence: node(3) is {"id": "n3", "sequence": 3}.
json node(int64_t sequence) { return {{"id", "n" + std::to_string(sequence)}, {"sequence", sequence}}; }

Scenario chainOfFive() {
  // Given out of order: the scenario sorts each chain by sequence.
  auto scenario = Scenario::fromJson(
      {{"nodes", {{"c1", json::array({node(3), node(1), node(5), node(2), node(4)})}}}});
  // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning void.
  // The streamed error() is evaluated only on failure, so it is not called on a scenario that
  // loaded.
  EXPECT_TRUE(scenario) << scenario.error();
  return *scenario;
}

// Keeps the order of the reply, so comparing the result checks the sorting as well as the
// selection.
std::vector<int64_t> sequences(const json& nodes) {
  std::vector<int64_t> out;
  for (const auto& n : nodes) out.push_back(n["sequence"].get<int64_t>());
  return out;
}

TEST(ScenarioNodes, NewestNodesHonourLimitAndFromSeq) {
  struct Case {
    json params;
    std::vector<int64_t> want;
  };
  // Covers no limit, a limit below and above the number of nodes, from_seq alone and together with
  // a limit, and an unknown chain. With from_seq 2 and limit 1, the nodes 2 to 5 qualify and the
  // newest, 5, is returned. The unknown chain is expected to give an empty list, not an error.
  const Case cases[] = {
      {{{"chain_id", "c1"}}, {1, 2, 3, 4, 5}},
      {{{"chain_id", "c1"}, {"limit", 2}}, {4, 5}},
      {{{"chain_id", "c1"}, {"limit", 500}}, {1, 2, 3, 4, 5}},
      {{{"chain_id", "c1"}, {"from_seq", 4}}, {4, 5}},
      {{{"chain_id", "c1"}, {"from_seq", 2}, {"limit", 1}}, {5}},
      {{{"chain_id", "other"}, {"limit", 2}}, {}},
  };
  auto scenario = chainOfFive();
  for (const auto& c : cases) {
    auto reply = scenario.replyFor("chain.nodes", c.params);
    // Has to be fatal, because the next line dereferences the result.
    ASSERT_TRUE(reply.result) << c.params;
    EXPECT_EQ(sequences(*reply.result), c.want) << c.params;
  }
}

TEST(ScenarioNodes, PagesBeforeSeqAndTellWhenTheStartIsReached) {
  struct Case {
    int64_t beforeSeq;
    int64_t limit;
    std::vector<int64_t> want;
    bool reachedStart;
  };
  // For before_seq 4 and limit 2 the older nodes are 1, 2 and 3; the page takes 2 and 3, and as 1
  // is left over the start is not reached. Before 1 there is nothing, so the page is empty and the
  // start counts as reached. A limit of 0 means no limit.
  const Case cases[] = {
      {5, 2, {3, 4}, false}, {3, 2, {1, 2}, true},  {4, 2, {2, 3}, false},
      {2, 500, {1}, true},   {1, 500, {}, true},    {100, 0, {1, 2, 3, 4, 5}, true},
  };
  auto scenario = chainOfFive();
  for (const auto& c : cases) {
    auto reply =
        scenario.replyFor("chain.nodes.page", {{"chain_id", "c1"}, {"before_seq", c.beforeSeq}, {"limit", c.limit}});
    ASSERT_TRUE(reply.result);
    EXPECT_EQ(sequences((*reply.result)["nodes"]), c.want) << c.beforeSeq << "/" << c.limit;
    EXPECT_EQ((*reply.result)["reached_start"], c.reachedStart) << c.beforeSeq << "/" << c.limit;
  }
}

TEST(ScenarioNodes, WrongParameterTypesGiveAnError) {
  auto scenario = chainOfFive();
  // Neither value is converted: the number 7 is not accepted as a text, nor the text "2" as an
  // integer.
  for (const json& params : {json{{"chain_id", 7}}, json{{"chain_id", "c1"}, {"limit", "2"}}}) {
    auto reply = scenario.replyFor("chain.nodes", params);
    ASSERT_TRUE(reply.error) << params;
    EXPECT_EQ((*reply.error)["code"], "invalid_params");
  }
}

TEST(ScenarioMethods, OwnEntriesWinOverBuiltInsAndUnknownMethodsFail) {
  // The first three entries cover names that also have built-in methods, so each shows that the
  // entry wins. The last has no fields at all.
  auto scenario = Scenario::fromJson({{"methods",
                                       {{"chain.list", {{"result", {"mine"}}, {"delay_ms", 250}}},
                                        {"daemon.shutdown", {{"silence", true}}},
                                        {"chain.stop", {{"error", {{"code", "busy"}, {"message", "no"}}}}},
                                        {"config.update", json::object()}}}});
  ASSERT_TRUE(scenario) << scenario.error();
  auto list = scenario->replyFor("chain.list", json::object());
  EXPECT_EQ(list.result, json({"mine"}));
  EXPECT_EQ(list.delay, std::chrono::milliseconds(250));
  EXPECT_TRUE(scenario->replyFor("daemon.shutdown", json::object()).silent);
  EXPECT_EQ(scenario->replyFor("chain.stop", json::object()).error, json({{"code", "busy"}, {"message", "no"}}));
  // An empty entry still counts as one: the reply carries neither a result nor an error, where a
  // missing entry would give "method_not_found".
  auto bare = scenario->replyFor("config.update", json::object());
  EXPECT_FALSE(bare.result || bare.error || bare.silent);

  auto unknown = scenario->replyFor("no.such", json::object());
  ASSERT_TRUE(unknown.error);
  EXPECT_EQ((*unknown.error)["code"], "method_not_found");
  // The quotes around the name come from the {:?} format, which writes a string in its escaped,
  // quoted form.
  EXPECT_EQ((*unknown.error)["message"], "unknown method \"no.such\"");
}

TEST(ScenarioMethods, HelloAndChainListServeTheScenarioData) {
  // c3 belongs to s2 in "/work/b" but sets in_current_cwd itself, which shows that a value in the
  // scenario is not recomputed.
  auto scenario = Scenario::fromJson({
      {"hello", {{"version", 3}, {"plugin_id", "ozmira-code"}}},
      {"sessions", {{{"id", "s1"}, {"cwd", "/work/a"}}, {{"id", "s2"}, {"cwd", "/work/b"}}}},
      {"chains",
       {{{"id", "c1"}, {"session_id", "s1"}}, {{"id", "c2"}, {"session_id", "s2"}},
        {{"id", "c3"}, {"session_id", "s2"}, {"in_current_cwd", true}}}},
  });
  ASSERT_TRUE(scenario) << scenario.error();
  auto hello = scenario->replyFor("hello", {{"cwd", "/work/a"}});
  ASSERT_TRUE(hello.result);
  EXPECT_EQ((*hello.result)["version"], 3);
  // The hello section has no cwd, so the one from the request is returned.
  EXPECT_EQ((*hello.result)["cwd"], "/work/a");
  EXPECT_EQ((*hello.result)["sessions"].size(), 2u);

  auto chains = scenario->replyFor("chain.list", {{"cwd", "/work/a"}});
  ASSERT_TRUE(chains.result);
  EXPECT_EQ((*chains.result)[0]["in_current_cwd"], true);
  EXPECT_EQ((*chains.result)[1]["in_current_cwd"], false);
  EXPECT_EQ((*chains.result)[2]["in_current_cwd"], true);  // as the scenario says
  // Equal because both requests name the same cwd and hello builds its list with the code that
  // answers "chain.list".
  EXPECT_EQ((*hello.result)["chains"], *chains.result);
}

TEST(ScenarioConversation, AResumeAnswersWithTheChainsSession) {
  auto scenario = Scenario::fromJson({
      {"sessions", {{{"id", "s1"}, {"chain_id", "c1"}, {"cwd", "/w"}}, {{"id", "s2"}, {"chain_id", "c2"}}}},
      {"chains",
       {{{"id", "c1"}, {"session_id", "s1"}}, {{"id", "c1-sub"}, {"session_id", "s1"}, {"parent_chain_id", "c1"}},
        {{"id", "c2"}, {"session_id", "s2"}}, {{"id", "main"}, {"session_id", ""}, {"is_main", true}}}},
  });
  ASSERT_TRUE(scenario) << scenario.error();
  // The session's own chain is c1, yet the answer must name the sub-chain that was asked for.
  auto resumed = scenario->replyFor("session.resume", {{"session_id", "s1"}, {"chain_id", "c1-sub"}, {"cwd", "/w"}});
  ASSERT_TRUE(resumed.result);
  EXPECT_EQ((*resumed.result)["chain_id"], "c1-sub");
  EXPECT_EQ((*resumed.result)["session"]["id"], "s1");
  // The session alone resumes its root chain, the chain alone its session.
  EXPECT_EQ(scenario->replyFor("session.resume", {{"session_id", "s2"}}).result->at("chain_id"), "c2");
  EXPECT_EQ(scenario->replyFor("session.resume", {{"chain_id", "c2"}}).result->at("session")["id"], "s2");

  // Each case reaches a different refusal. In the first, both the session and the chain exist and
  // only their pairing is wrong; the last gives no id at all.
  struct Case {
    json params;
    std::string error;
  } refused[] = {
      {{{"session_id", "s1"}, {"chain_id", "c2"}}, "chain c2 is not a chain of session s1"},
      {{{"session_id", "s1"}, {"chain_id", "nope"}}, "chain nope not found"},
      {{{"session_id", "s9"}}, "session s9 not found"},
      {{{"chain_id", "main"}}, "the main chain is not a conversation to resume"},
      {json::object(), "session.resume needs session_id or chain_id (texts)"},
  };
  for (const auto& c : refused) {
    auto reply = scenario->replyFor("session.resume", c.params);
    ASSERT_TRUE(reply.error) << c.params;
    EXPECT_EQ((*reply.error)["message"], c.error);
  }
}

TEST(ScenarioConversation, AShutdownIsAcceptedAndEndsTheRuntime) {
  auto scenario = Scenario::fromJson(json::object());
  ASSERT_TRUE(scenario);
  auto shutdown = scenario->replyFor("daemon.shutdown", json::object());
  EXPECT_EQ(shutdown.result, json({{"ok", true}}));
  EXPECT_TRUE(shutdown.endsRuntime);
  // A scenario that refuses keeps running.
  auto refusing = Scenario::fromJson({{"methods", {{"daemon.shutdown", {{"result", {{"ok", false}}}}}}}});
  EXPECT_FALSE(refusing->replyFor("daemon.shutdown", json::object()).endsRuntime);
  // The chain is looked up before any turn is consulted, so an unknown id is an error even in an
  // empty scenario.
  EXPECT_EQ((*scenario->replyFor("chain.stop", {{"chain_id", "c9"}}).error)["message"], "chain c9 not found");
}

TEST(ScenarioLoad, RefusesMalformedScenarios) {
  // One broken rule each: a document that is no object, a negative delay, an entry that is a text,
  // a node without a sequence, and sessions that are not a list.
  const json bad[] = {
      json::array(),
      {{"methods", {{"hello", {{"delay_ms", -1}}}}}},
      {{"methods", {{"hello", "text"}}}},
      {{"nodes", {{"c1", {{{"id", "x"}}}}}}},
      {{"sessions", json::object()}},
  };
  for (const auto& document : bad) EXPECT_FALSE(Scenario::fromJson(document)) << document;
}

}  // namespace
}  // namespace ozmira::testruntime
