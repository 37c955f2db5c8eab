/*
 * Checks scripted turns mainly through Scenario::replyFor, with turnScenario as the common
 * scenario. A reply's events are lazy: a node takes its sequence and is kept for "chain.nodes"
 * when its data() is called, so a test decides what has been pushed by the events it asks. pushAll
 * asks every event in order and so plays a turn to its end at once, while the stop and listing
 * tests ask only some. The Scenario keeps its state between requests, so the order of calls within
 * a test matters.
 */
#include "runtime/agent_turn.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/scenario.h"

namespace ozmira::testruntime {
namespace {

// Builds one entry of a "steps" list. afterMs is the pause after the step before it, not the time
// since the send.
json toolStep(int afterMs, const char* type, json content) {
  return {{"after_ms", afterMs}, {"node", {{"node_type", type}, {"content", std::move(content)}}}};
}

// The known conversation is "old" with chain "c-old"; a new one becomes "s-demo" with chain
// "c-demo". c-demo has a stored node with sequence 4, so the first node pushed there takes 5. The
// "slow" turn's result comes 60000 ms after its call, which leaves the call open for a stop to
// find. The capital in "Fix" makes a lower-case message check that the case of the scripted words
// is ignored too.
json turnScenario() {
  return {
      {"sessions", json::array({{{"id", "old"}, {"chain_id", "c-old"}, {"cwd", "/w"}}})},
      {"chains", json::array({{{"id", "c-old"}, {"session_id", "old"}, {"status", "done"}}})},
      {"nodes", {{"c-demo", json::array({{{"id", "n1"}, {"sequence", 4}}})}}},
      {"agent_turn",
       {{"session", {{"id", "s-demo"}, {"chain_id", "c-demo"}, {"cwd", "/w"}, {"title", "Demo"}}},
        {"chain", {{"id", "c-demo"}, {"status", "running"}}},
        {"steps", json::array({{{"after_ms", 100}, {"node", {{"node_type", "thinking"}}}},
                               {{"after_ms", 50}, {"node", {{"node_type", "transmission"}}}}})},
        {"turns", json::array({{{"words", {"edit", "Fix"}},
                                {"steps", json::array({toolStep(10, "tool_call", {{"tool_name", "edit_file"}, {"call_id", "c1"}}),
                                                       toolStep(10, "tool_result", {{"tool_name", "edit_file"}, {"call_id", "c1"}})})}},
                               {{"words", {"slow"}},
                                {"steps", json::array({toolStep(10, "tool_call", {{"tool_name", "bash"}, {"call_id", "sh"}}),
                                                       toolStep(60000, "tool_result", {{"tool_name", "bash"}, {"call_id", "sh"}})})}}})},
        {"on_stop", {{"tool_error", "stopped by the user"}, {"reply", "Stopped."}}}}},
  };
}

// An event as the runtime pushes it once due: {"event", "data"}, or
// nothing when it is dropped.
struct Pushed {
  std::string event;
  json data;
  // Milliseconds with the pauses added up: steps of 100 and 50 ms give 100 and 150.
  int64_t delay = 0;
};

// Asks each event for its data in order, without waiting out its delay. The order matters because
// asking is what gives a node its sequence. Dropped events are left out, so the result can be
// shorter than the list passed in.
std::vector<Pushed> pushAll(const std::vector<PushedEvent>& events) {
  std::vector<Pushed> pushed;
  for (const auto& event : events) {
    if (auto data = event.data()) pushed.push_back({event.event, *data, event.delay.count()});
  }
  return pushed;
}

// EXPECT_TRUE records a failure but does not leave the function, so a refused document still needs
// something to return: an empty Scenario. The error is read only when the check fails, as a loaded
// scenario has none.
Scenario loaded(const json& document) {
  auto scenario = Scenario::fromJson(document);
  EXPECT_TRUE(scenario) << scenario.error();
  return scenario ? *scenario : Scenario();
}

TEST(AgentTurn, ASendPushesTheMessageThenTheStepsWithFreshSequences) {
  Scenario scenario = loaded(turnScenario());
  auto reply = scenario.replyFor("message.send", {{"text", "hello"}, {"cwd", "/w"}});
  ASSERT_TRUE(reply.result);
  // The scenario sets no "answer_after_ms", so the events follow the reply.
  EXPECT_EQ(reply.timing, EventTiming::AfterReply);
  const auto events = pushAll(reply.events);
  // One session update, the user's message and the two default steps, since "hello" is no turn's
  // word.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].event, "session.updated");
  EXPECT_EQ(events[0].data["id"], "s-demo");
  EXPECT_EQ(events[1].data["node_type"], "perception");
  EXPECT_EQ(events[1].data["content"]["text"], "hello");
  std::vector<int64_t> sequences, delays;
  // Starts at 1 because the session update is not a node and has no sequence.
  for (size_t i = 1; i < events.size(); ++i) {
    EXPECT_EQ(events[i].event, "node.appended");
    EXPECT_EQ(events[i].data["chain_id"], "c-demo");
    sequences.push_back(events[i].data["sequence"].get<int64_t>());
    delays.push_back(events[i].delay);
  }
  EXPECT_EQ(sequences, (std::vector<int64_t>{5, 6, 7}));  // after the stored node 4
  EXPECT_EQ(delays, (std::vector<int64_t>{0, 100, 150}));

  const auto again = pushAll(scenario.replyFor("message.send", {{"text", "more"}, {"chain_id", "c-demo"}}).events);
  // The first send used 5, 6 and 7, so the second send's message takes 8: the count belongs to the
  // chain, not to the send.
  EXPECT_EQ(again[1].data["sequence"], 8);
  EXPECT_NE(again[1].data["id"], events[1].data["id"]);
}

TEST(AgentTurn, AWordOfTheMessageChoosesTheTurnAndEverySendHasItsOwnCallIDs) {
  Scenario scenario = loaded(turnScenario());
  const auto& turn = scenario.agentTurn();
  EXPECT_EQ(turn->turnFor("please EDIT the file"), 0u);
  // The colon ends the word, so "fix:" still matches "Fix".
  EXPECT_EQ(turn->turnFor("fix: it"), 0u);  // words are matched whatever their case
  EXPECT_EQ(turn->turnFor("a slow one"), 1u);
  EXPECT_FALSE(turn->turnFor("editing the file"));  // a whole word, not a part
  EXPECT_FALSE(turn->turnFor("anything else"));

  std::vector<std::string> callIDs;
  // Both sends play the same scripted call "c1". Within a send the call and its result must share
  // an id, or the result could not be paired; between sends the ids must differ, or a result would
  // also fit the earlier call.
  for (int send = 0; send < 2; ++send) {
    const auto events = pushAll(scenario.replyFor("message.send", {{"text", "edit it"}, {"chain_id", "c-demo"}}).events);
    // Events 2 and 3 are the call and its result, after the session update and the message.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[2].data["content"]["tool_name"], "edit_file");
    EXPECT_EQ(events[2].data["content"]["call_id"], events[3].data["content"]["call_id"]);
    callIDs.push_back(events[2].data["content"]["call_id"].get<std::string>());
  }
  EXPECT_NE(callIDs[0], callIDs[1]);
}

TEST(AgentTurn, AStopDropsWhatIsLeftFailsTheOpenCallAndSaysSo) {
  Scenario scenario = loaded(turnScenario());
  EXPECT_EQ(scenario.replyFor("chain.stop", {{"chain_id", "c-old"}}).result,
            json({{"stopped_chain_ids", json::array()}}));  // nothing plays there

  // No chain is named, so this starts the new conversation on c-demo, and "slow" chooses the
  // second turn.
  auto send = scenario.replyFor("message.send", {{"text", "run the slow tests"}});
  // The message and the call are out; the result is a minute away.
  std::optional<json> call;
  // Asks the session update, the message and the call, in that order. After the loop, call holds
  // the last of them, the tool call, whose id is compared below. Event 3, its result, is left
  // unasked so that the stop finds the call open.
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(call = send.events[i].data());
  // Sends a new request each time it is called, so every use sees the status at that moment. Index
  // 1 is c-demo, listed after c-old.
  auto chains = [&] { return *scenario.replyFor("chain.list", {{"cwd", "/w"}}).result; };
  EXPECT_EQ(chains()[1]["status"], "running");

  auto stop = scenario.replyFor("chain.stop", {{"chain_id", "c-demo"}, {"cwd", "/w"}});
  ASSERT_TRUE(stop.result);
  EXPECT_EQ(*stop.result, json({{"stopped_chain_ids", {"c-demo"}}}));
  // The stop's nodes go out before its reply, so a client has the failed result by the time it
  // learns that the chain stopped.
  EXPECT_EQ(stop.timing, EventTiming::BeforeReply);
  const auto said = pushAll(stop.events);
  // One failed result for the one open call, then the stop reply.
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0].data["node_type"], "tool_result");
  EXPECT_EQ(said[0].data["content"]["success"], false);
  EXPECT_EQ(said[0].data["content"]["error"], "stopped by the user");
  // The failed result must carry the id this send gave the call, not the scripted "sh".
  EXPECT_EQ(said[0].data["content"]["call_id"], (*call)["content"]["call_id"]);
  EXPECT_EQ(said[1].data["node_type"], "transmission");
  EXPECT_EQ(said[1].data["content"]["text"], "Stopped.");
  EXPECT_EQ(said[1].data["sequence"], said[0].data["sequence"].get<int64_t>() + 1);

  // This event was made before the stop, so asking it now gives nothing and adds no second result
  // for the call.
  EXPECT_FALSE(send.events[3].data());  // the late result is dropped
  EXPECT_EQ(chains()[1]["status"], "completed");
  // The first stop ended the play, so a second one finds nothing and names no chain.
  EXPECT_EQ(scenario.replyFor("chain.stop", {{"chain_id", "c-demo"}}).result,
            json({{"stopped_chain_ids", json::array()}}));
  const json nodes = *scenario.replyFor("chain.nodes", {{"chain_id", "c-demo"}}).result;
  EXPECT_EQ(nodes.back()["content"]["text"], "Stopped.");

  // A turn that plays to its end leaves the chain open.
  pushAll(scenario.replyFor("message.send", {{"text", "edit"}, {"chain_id", "c-demo"}}).events);
  // The chain was "completed" after the stop; a later send plays on it again and ends in "open".
  EXPECT_EQ(chains()[1]["status"], "open");
}

TEST(AgentTurn, TheSessionAndPushedNodesShowOnceStarted) {
  Scenario scenario = loaded(turnScenario());
  // Before any send, only the scenario's own session is listed.
  EXPECT_EQ(scenario.replyFor("hello", {{"cwd", "/w"}}).result->at("sessions").size(), 1u);

  auto reply = scenario.replyFor("message.send", {{"text", "hi"}, {"cwd", "/w"}});
  ASSERT_TRUE(reply.result);
  EXPECT_EQ((*reply.result)["chain_id"], "c-demo");
  EXPECT_EQ((*reply.result)["session"]["id"], "s-demo");
  // A chain the scenario does not know is answered under its own id. It adds no session and no
  // listed chain, as the counts of two below show.
  EXPECT_EQ(scenario.replyFor("message.send", {{"chain_id", "c-other"}}).result->at("chain_id"), "c-other");

  // The data is not needed here; the call is made for its effect, which keeps the message for
  // "chain.nodes".
  reply.events[1].data();  // the message is pushed
  const json hello = *scenario.replyFor("hello", {{"cwd", "/w"}}).result;
  EXPECT_EQ(hello["sessions"].size(), 2u);
  ASSERT_EQ(hello["chains"].size(), 2u);
  EXPECT_EQ(hello["chains"][1]["session_id"], "s-demo");
  EXPECT_EQ(hello["chains"][1]["in_current_cwd"], true);

  const json nodes = *scenario.replyFor("chain.nodes", {{"chain_id", "c-demo"}}).result;
  // The stored node and the message. The turn's steps have not been asked for, so they are absent.
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1]["content"]["text"], "hi");
}

// Keeps the order of the records, so callers can compare whole lists. Each record must have a text
// "id".
std::vector<std::string> idsOf(const json& records) {
  std::vector<std::string> ids;
  for (const auto& record : records) ids.push_back(record["id"]);
  return ids;
}

// Every chain hello and chain.list give names a session they give, and
// resumes as a client asks for it.
void expectEveryListedChainResumes(Scenario& scenario) {
  const json hello = *scenario.replyFor("hello", {{"cwd", "/w"}}).result;
  const std::vector<std::string> ids = idsOf(hello["sessions"]);
  const std::set<std::string> sessions(ids.begin(), ids.end());
  // The braced list holds its own copies of both arrays, so the chains stay valid after the
  // temporary "chain.list" reply is gone.
  for (const json& chains : {hello["chains"], *scenario.replyFor("chain.list", {{"cwd", "/w"}}).result}) {
    for (const auto& chain : chains) {
      EXPECT_TRUE(sessions.contains(chain["session_id"])) << chain;
      auto resumed =
          scenario.replyFor("session.resume", {{"session_id", chain["session_id"]}, {"chain_id", chain["id"]}});
      EXPECT_TRUE(resumed.result) << chain << ": " << resumed.error.value_or(json());
    }
  }
}

TEST(AgentTurn, TheTurnsChainIsListedOnlyOnceItsSessionExists) {
  // Messages to the scenario's own conversation leave the turn's session
  // uncreated, so its chain stays unlisted.
  const json toKnownConversations[] = {
      {{"text", "more"}, {"session_id", "old"}, {"chain_id", "c-old"}},
      {{"text", "more"}, {"session_id", ""}, {"chain_id", "c-old"}},
      {{"text", "more"}, {"session_id", "old"}, {"chain_id", ""}},
  };
  for (const json& params : toKnownConversations) {
    SCOPED_TRACE(params.dump());
    // Each case loads its own scenario, because the new conversation started at the end of one
    // case would otherwise be listed in the next.
    Scenario scenario = loaded(turnScenario());
    expectEveryListedChainResumes(scenario);
    pushAll(scenario.replyFor("message.send", params).events);
    const json hello = *scenario.replyFor("hello", {{"cwd", "/w"}}).result;
    // The turn's script has played, yet on the known conversation: neither s-demo nor c-demo may
    // appear.
    EXPECT_EQ(idsOf(hello["sessions"]), std::vector<std::string>{"old"});
    EXPECT_EQ(idsOf(hello["chains"]), std::vector<std::string>{"c-old"});
    EXPECT_EQ(idsOf(*scenario.replyFor("chain.list", {{"cwd", "/w"}}).result), std::vector<std::string>{"c-old"});
    expectEveryListedChainResumes(scenario);

    // The first message of a new conversation creates the session; its
    // chain is listed from then on.
    pushAll(scenario.replyFor("message.send", {{"text", "hi"}, {"session_id", ""}, {"chain_id", ""}}).events);
    const json started = *scenario.replyFor("hello", {{"cwd", "/w"}}).result;
    // The known conversation stays first and the new one is added after it.
    EXPECT_EQ(idsOf(started["sessions"]), (std::vector<std::string>{"old", "s-demo"}));
    EXPECT_EQ(idsOf(started["chains"]), (std::vector<std::string>{"c-old", "c-demo"}));
    expectEveryListedChainResumes(scenario);
  }
}

TEST(AgentTurn, AMessageToAKnownConversationStaysInItsSession) {
  Scenario scenario = loaded(turnScenario());
  auto reply = scenario.replyFor("message.send", {{"text", "more"}, {"session_id", "old"}, {"chain_id", "c-old"}});
  ASSERT_TRUE(reply.result);
  EXPECT_EQ((*reply.result)["session"]["id"], "old");
  EXPECT_EQ((*reply.result)["chain_id"], "c-old");
  EXPECT_TRUE((*reply.result)["session"].contains("last_message_at"));
  const auto events = pushAll(reply.events);
  // The update names the session the message went to, not the scripted "s-demo".
  EXPECT_EQ(events[0].data["id"], "old");
  EXPECT_EQ(events[1].data["chain_id"], "c-old");
  // The session list now shows the message's time; no second session came.
  const json sessions = scenario.replyFor("hello", {{"cwd", "/w"}}).result->at("sessions");
  ASSERT_EQ(sessions.size(), 1u);
  // The reply and the list must give the same time, so the touched session replaces the stored
  // record.
  EXPECT_EQ(sessions[0]["last_message_at"], (*reply.result)["session"]["last_message_at"]);
}

TEST(AgentTurn, AnswerAfterDelaysTheReplyAndTimesTheEventsFromTheRequest) {
  json spec = turnScenario();
  EXPECT_EQ(loaded(spec).replyFor("message.send", json::object()).delay.count(), 0);
  // Without the key the reply waits 0 ms, but that alone does not time events from the request;
  // the key has to be present.
  EXPECT_FALSE(loaded(spec).agentTurn()->eventsTimedFromRequest());
  spec["agent_turn"]["answer_after_ms"] = 900;
  Scenario scenario = loaded(spec);
  auto reply = scenario.replyFor("message.send", json::object());
  EXPECT_EQ(reply.delay.count(), 900);
  EXPECT_EQ(reply.timing, EventTiming::FromRequest);
  // A text instead of a number makes the whole scenario fail to load.
  spec["agent_turn"]["answer_after_ms"] = "soon";
  EXPECT_FALSE(Scenario::fromJson(spec));
}

// The specs are, in order: not an object, no chain, a step that is not an object, a negative
// pause, a turn without words, a word holding a space, and an "on_stop" that is not an object.
TEST(AgentTurn, MalformedSpecsAreRefused) {
  const json session = {{"id", "s"}}, chain = {{"id", "c"}};
  for (const json& spec : {json(1), json{{"session", session}},
                           json{{"session", session}, {"chain", chain}, {"steps", json::array({1})}},
                           json{{"session", session},
                                {"chain", chain},
                                {"steps", json::array({{{"after_ms", -1}, {"node", json::object()}}})}},
                           json{{"session", session}, {"chain", chain}, {"turns", json::array({{{"steps", json::array()}}})}},
                           json{{"session", session}, {"chain", chain}, {"turns", json::array({{{"words", {"two words"}}}})}},
                           json{{"session", session}, {"chain", chain}, {"on_stop", "no"}}}) {
    EXPECT_FALSE(Scenario::fromJson({{"agent_turn", spec}})) << spec;
  }
}

}  // namespace
}  // namespace ozmira::testruntime
