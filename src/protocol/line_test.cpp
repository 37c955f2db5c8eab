/*
 * Pins the exact text of request and response lines, and what decoding accepts or refuses.
 * Encoding tests compare whole strings, so field order, escaping and left-out fields all count.
 * Decoding tests go in two steps, parsing the line to a generic value and then decoding that into
 * a record, which separates bad JSON from wrong types. The last test takes result and event
 * payloads one step further, into their own records.
 */
#include "protocol/line.h"

#include <gtest/gtest.h>

#include "protocol/records.h"

namespace ozmira::protocol {
namespace {

using base::json::decode;
using base::json::encode;
using base::json::parse;

TEST(Request, WritesIdMethodParamsInOrderWithEscapes) {
  // Params is already encoded JSON and is written as it stands, so its escapes are neither undone
  // nor doubled.
  Request request{"1", "message.send", {R"({"text":"\u003cb\u003e"})"}};
  EXPECT_EQ(encode(request), R"({"id":"1","method":"message.send","params":{"text":"\u003cb\u003e"}})");

  Request noArguments{"2", "model.list", {"{}"}};
  EXPECT_EQ(encode(noArguments), R"({"id":"2","method":"model.list","params":{}})");

  // Method is plain text, so here the encoder does the escaping itself. Params is empty, which
  // leaves the field out, unlike "{}" above.
  Request escaped{"3", "a<b>&\u2028", {}};
  EXPECT_EQ(encode(escaped), R"({"id":"3","method":"a\u003cb\u003e\u0026\u2028"})");
}

TEST(Response, DecodesRepliesAndEvents) {
  struct Case {
    std::string line;
    std::string id;
    std::string event;
    bool hasError;
    std::string message;
  };
  // An error with an empty message still counts as an error, while a null error counts as none.
  // Unknown fields such as "extra" are ignored, and "{}" decodes to an empty response.
  const Case cases[] = {
      {R"({"id":"7","result":{"ok":true}})", "7", "", false, ""},
      {R"({"id":"8","error":{"code":"not_found","message":"no such chain"}})", "8", "", true, "no such chain"},
      {R"({"id":"9","error":{"code":"x","message":""}})", "9", "", true, ""},
      {R"({"id":"9","error":null})", "9", "", false, ""},
      {R"({"id":"4","event":"node.appended","data":{"id":"n"}})", "4", "node.appended", false, ""},
      {R"({"event":"session.updated","data":{},"extra":[1,2]})", "", "session.updated", false, ""},
      {R"({})", "", "", false, ""},
  };
  for (const auto& c : cases) {
    auto value = parse(c.line);
    ASSERT_TRUE(value) << c.line;
    auto response = decode<Response>(*value);
    ASSERT_TRUE(response) << c.line << ": " << response.error().message();
    EXPECT_EQ(response->ID, c.id) << c.line;
    EXPECT_EQ(response->Event, c.event) << c.line;
    // Fatal, because the message check below reads through the optional.
    ASSERT_EQ(response->Error.has_value(), c.hasError) << c.line;
    if (c.hasError) {
      EXPECT_EQ(response->Error->Message, c.message) << c.line;
    }
  }
}

TEST(Response, KeepsResultAndDataAsGenericValues) {
  auto value = parse(R"({"id":"1","result":[{"id":3}],"data":"text"})");
  auto response = decode<Response>(*value);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->Result, base::json::Value::parse(R"([{"id":3}])"));
  EXPECT_EQ(response->Data, "text");
}

// Each line is valid JSON, so parsing must succeed and the refusal must come from decoding:
// numbers for text, text for an object, an array for the record.
TEST(Response, WrongTypesFailTheLine) {
  const char* lines[] = {
      R"({"id":"1","error":{"code":404,"message":"gone"}})",
      R"({"id":1,"result":{}})",
      R"({"event":true})",
      R"({"error":"failed"})",
      R"(["id","1"])",
  };
  for (const char* line : lines) {
    auto value = parse(line);
    ASSERT_TRUE(value) << line;
    EXPECT_FALSE(decode<Response>(*value)) << line;
  }
}

TEST(Response, WritesOnlyWhatIsSet) {
  Response reply;
  reply.ID = "5";
  reply.Result = base::json::Value::object();
  reply.Result["n"] = 1;
  EXPECT_EQ(encode(reply), R"({"id":"5","result":{"n":1}})");

  Response failure;
  failure.ID = "6";
  // Setting the optional is enough to write the field; its empty strings are still written.
  failure.Error = RPCError{"", ""};
  EXPECT_EQ(encode(failure), R"({"id":"6","error":{"code":"","message":""}})");

  Response event;
  event.Event = "model.selected";
  // An empty object is a value and is written as {}, while the unset result and error are left
  // out.
  event.Data = base::json::Value::object();
  EXPECT_EQ(encode(event), R"({"event":"model.selected","data":{}})");
}

// Results and event payloads reach their records the way the transport hands
// them over: parsed as a generic value with numbers through double, printed
// again and decoded.
template <typename T>
base::Result<T> throughGenericValue(const base::json::Value& payload) {
  // Works on a copy, because the number conversion changes the value in place.
  base::json::Value generic = payload;
  base::json::numbersThroughDouble(generic);
  auto reparsed = parse(base::json::print(generic));
  if (!reparsed) return base::fail(reparsed.error());
  return decode<T>(*reparsed);
}

// Whole numbers must survive the trip through double: 4.0 in the line ends up as the integer ID 4.
TEST(Response, PayloadsDecodeIntoTheirRecords) {
  auto line = parse(R"({"event":"model.selected","data":{"purpose":"default","model":{"id":4.0,"model_id":"m"}}})");
  ASSERT_TRUE(line);
  auto event = decode<Response>(*line);
  ASSERT_TRUE(event);
  auto selection = throughGenericValue<ModelSelection>(event->Data);
  ASSERT_TRUE(selection) << selection.error().message();
  EXPECT_EQ(selection->Model.ID, 4u);
  EXPECT_EQ(selection->Model.ModelID, "m");

  auto reply = parse(R"({"id":"1","result":[{"id":"c","is_main":true,"depth":2}]})");
  ASSERT_TRUE(reply);
  auto chains = throughGenericValue<std::vector<Chain>>(decode<Response>(*reply)->Result);
  ASSERT_TRUE(chains) << chains.error().message();
  ASSERT_EQ(chains->size(), 1u);
  EXPECT_TRUE((*chains)[0].IsMain);
  EXPECT_EQ((*chains)[0].Depth, 2);

  // 1e21 is beyond the range of a 64-bit integer, so decoding must fail rather than wrap or clamp.
  auto tooBig = parse(R"({"id":"2","result":{"version":1e21}})");
  ASSERT_TRUE(tooBig);
  EXPECT_FALSE(throughGenericValue<HelloResult>(decode<Response>(*tooBig)->Result));
}

}  // namespace
}  // namespace ozmira::protocol
