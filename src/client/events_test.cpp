/*
 * Feeds hand-made protocol responses to decodeEvent and checks which record comes out, or that
 * none does. Most cases go through the event helper, which builds a response from a name and JSON
 * text. The content test assembles its own payload so that it can compare the moved content with
 * the value it started from.
 */
#include "client/events.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace ozmira::client {
namespace {

// Empty data leaves Data unset, which stands for an event without a payload. Other text must be
// valid JSON, since the parse result is dereferenced unchecked.
protocol::Response event(std::string name, std::string_view data) {
  protocol::Response response;
  response.Event = std::move(name);
  if (!data.empty()) response.Data = *base::json::parse(data);
  base::json::numbersThroughDouble(response.Data);
  return response;
}

TEST(Events, DecodesTheThreeEventsIntoTheirRecords) {
  auto node = decodeEvent(event("node.appended", R"({"id":"n1","chain_id":"c1","sequence":4,"node_type":"thinking"})"));
  ASSERT_TRUE(node && std::holds_alternative<protocol::Node>(*node));
  EXPECT_EQ(std::get<protocol::Node>(*node).Sequence, 4);
  EXPECT_EQ(std::get<protocol::Node>(*node).NodeType, "thinking");

  auto session = decodeEvent(event("session.updated", R"({"id":"s1","title":"Plan"})"));
  ASSERT_TRUE(session && std::holds_alternative<protocol::Session>(*session));
  EXPECT_EQ(std::get<protocol::Session>(*session).Title, "Plan");

  auto selection = decodeEvent(event("model.selected", R"({"purpose":"brain_thinking","model":{"id":9}})"));
  ASSERT_TRUE(selection && std::holds_alternative<protocol::ModelSelection>(*selection));
  EXPECT_EQ(std::get<protocol::ModelSelection>(*selection).Model.ID, 9u);
}

// The content is moved into the node whole, whatever it holds; content that
// is no object fails the node as before.
TEST(Events, ANodesContentArrivesWhole) {
  const auto content = *base::json::parse(R"({"text":"hello","nested":{"list":[1,"two",null]},"empty":{}})");
  base::json::Value data = *base::json::parse(R"({"id":"n1","chain_id":"c1","sequence":1,"node_type":"perception"})");
  // The payload gets a copy, so content is still whole for the comparison after decodeEvent has
  // moved the payload's own out.
  data["content"] = content;
  protocol::Response response;
  response.Event = "node.appended";
  response.Data = data;
  auto node = decodeEvent(std::move(response));
  ASSERT_TRUE(node && std::holds_alternative<protocol::Node>(*node));
  EXPECT_EQ(std::get<protocol::Node>(*node).Content.toValue(), content);

  // A string is not lifted out of the payload beforehand, so the record's decoding meets it and
  // rejects the node. Missing content is accepted and ends up empty.
  EXPECT_FALSE(decodeEvent(event("node.appended", R"({"id":"n1","chain_id":"c1","sequence":1,"content":"text"})")));
  auto absent = decodeEvent(event("node.appended", R"({"id":"n1","chain_id":"c1","sequence":1})"));
  ASSERT_TRUE(absent);
  EXPECT_TRUE(std::get<protocol::Node>(*absent).Content.empty());
}

// A case gets no record for one of three reasons: the payload is absent or does not decode, it
// decodes but lacks a chain id or a nonzero model id, or the event name is unknown.
TEST(Events, IgnoresWhatTheClientDoesNotActOn) {
  struct Case {
    std::string name;
    std::string data;
  };
  const Case cases[] = {
      {"node.appended", R"({"id":"n1","sequence":4})"},                   // no chain id
      {"node.appended", R"({"id":"n1","chain_id":"c1","sequence":"4"})"},  // wrong type
      {"node.appended", ""},                                              // no payload
      {"session.updated", R"({"id":"s1","created_at":"yesterday"})"},     // not RFC 3339
      {"session.updated", R"([1])"},
      {"session.updated", ""},
      {"model.selected", R"({"purpose":"brain_thinking","model":{"id":0}})"},
      {"model.selected", R"({"purpose":"brain_thinking"})"},
      {"model.selected", R"({"model":{"id":-1}})"},
      {"chain.updated", R"({"id":"c1"})"},
  };
  for (const auto& c : cases) EXPECT_FALSE(decodeEvent(event(c.name, c.data))) << c.name << " " << c.data;
}

}  // namespace
}  // namespace ozmira::client
