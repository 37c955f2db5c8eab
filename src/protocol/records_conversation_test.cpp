/*
 * Pins the JSON text of the conversation records in both directions. Round trips read a literal
 * and write it back, so key order, escaping and the choice of omitted keys must match to the byte.
 * Decoding tests then look at single fields to tell absent, null and empty apart, and refusal
 * tests state the error for a bad value together with the path to it. The parameter records are
 * checked by encoding alone. The tests share the workspace literal and hold no state between them,
 * so they can run in any order.
 */
#include "protocol/records_conversation.h"

#include <gtest/gtest.h>

#include "protocol/record_expect.h"

namespace ozmira::protocol {
namespace {

using base::json::encode;
using testing::decoded;
using testing::expectRefused;
using testing::expectRoundTrips;
using testing::reencode;

// Shared by the full session and the full workspace context, so a key added here changes both
// cases. The numbers agree with each other: 9000 bytes cut to 8192 explains "truncated":true, and
// 8192 + 10 gives the 8202 of instruction_bytes. The second source has no "truncated" key because
// false is left out there.
constexpr std::string_view kWorkspace =
    R"({"cwd":"/work/p","project_root":"/work","instruction_files":[)"
    R"({"path":"/work/AGENTS.md","size_bytes":9000,"included_bytes":8192,"truncated":true},)"
    R"({"path":"/work/p/RULES.md","size_bytes":10,"included_bytes":10}],)"
    R"("instruction_bytes":8202,"instructions_truncated":true,"instruction_fingerprint":"sha256:ab"})";

// The full cases fill the optional keys, while the plain ones hold just the keys that are written
// even when empty. Together they show which keys a record may omit: a plain node still has
// "sequence":0 but no "seq".
TEST(ConversationRecords, RoundTripExactly) {
  expectRoundTrips({
      {"full session",
       R"({"id":"s1","chain_id":"c1","cwd":"/work/p","title":"Fix \u003cb\u003e \u0026 \u2028","routing_key":"rk",)"
       R"("created_at":"2024-05-01T10:20:30Z","updated_at":"2024-05-01T10:20:30.5+02:00",)"
       R"("last_message_at":"2024-05-02T00:00:00.123456789Z","workspace_context":)" +
           std::string(kWorkspace) + "}",
       reencode<Session>},
      {"plain session",
       R"({"id":"","chain_id":"","cwd":"","title":"","routing_key":"","created_at":"0001-01-01T00:00:00Z",)"
       R"("updated_at":"0001-01-01T00:00:00Z"})",
       reencode<Session>},
      {"full chain",
       R"({"id":"c2","parent_chain_id":"c1","is_main":true,"status":"running","purpose":"explore",)"
       R"("created_at":"2024-05-01T10:20:30Z","updated_at":"2024-05-01T10:20:31.25Z","depth":-2,)"
       R"("session_id":"s1","in_current_cwd":true})",
       reencode<Chain>},
      {"chain with empty optional texts", R"({"id":"c3","parent_chain_id":"","is_main":false,"status":"","purpose":""})",
       reencode<Chain>},
      {"plain chain", R"({"id":"","is_main":false,"status":""})", reencode<Chain>},
      {"full node",
       R"({"id":"n1","chain_id":"c1","sequence":9007199254740993,"seq":7,"node_type":"tool_call","role":"assistant",)"
       R"("content":{"args":{"path":"a.go"},"name":"read"},"metadata":{"k":[1,2.5,null,true,"x"]},)"
       R"("importance_score":0.75,"is_compressed":true,"compressed_by":"summary","created_at":"yesterday"})",
       reencode<Node>},
      {"plain node", R"({"id":"","chain_id":"","sequence":0,"node_type":"","role":""})", reencode<Node>},
      {"full workspace context", std::string(kWorkspace), reencode<WorkspaceContext>},
      {"plain workspace context", R"({"cwd":"","project_root":""})", reencode<WorkspaceContext>},
      {"plain instruction source", R"({"path":"","size_bytes":0,"included_bytes":0})", reencode<InstructionSource>},
      {"full attachment",
       R"({"kind":"image","category":"image","path":"/tmp/a b.png","name":"a b.png","mime_type":"image/png",)"
       R"("size_bytes":1234,"is_directory":true,"handling_hint":"Look at it.","preferred_tools":["read","view"]})",
       reencode<Attachment>},
      {"plain attachment", R"({"kind":"","path":"","name":"","size_bytes":0})", reencode<Attachment>},
      {"hello params", R"({"cwd":""})", reencode<HelloParams>},
      {"full hello result",
       R"({"version":3,"plugin_id":"ozmira-code","cwd":"/work/p","workspace_context":{"cwd":"/work/p","project_root":"/work"},)"
       R"("sessions":[{"id":"s1","chain_id":"c1","cwd":"/work/p","title":"t","routing_key":"",)"
       R"("created_at":"2024-05-01T10:20:30Z","updated_at":"2024-05-01T10:20:30Z"}],)"
       R"("chains":[{"id":"c1","is_main":false,"status":"done","session_id":"s1"}],)"
       R"("models":[{"id":4,"channel_id":2,"model_id":"m","supports_tools":true,"supports_vision":false,)"
       R"("supports_streaming":true,"enabled":true,"selected":false}],)"
       R"("model_purposes":[{"purpose":"default","label":"Default","description":"d","current_model_id":4}],)"
       R"("providers":[{"id":2,"name":"p","type":"t","protocol":"openai","api_base":"https://x","credential_configured":true,)"
       R"("model_count":1,"enabled":true,"auto_health_enabled":false}],)"
       R"("current_model":{"id":4,"supports_tools":false,"supports_vision":false,"supports_streaming":false,)"
       R"("enabled":false,"selected":true}})",
       reencode<HelloResult>},
      {"plain hello result",
       R"({"version":0,"plugin_id":"","cwd":"","workspace_context":{"cwd":"","project_root":""},"sessions":[],)"
       R"("chains":[],"models":[],"model_purposes":[],"providers":[]})",
       reencode<HelloResult>},
      {"send message result",
       R"({"session":{"id":"s","chain_id":"c","cwd":"/","title":"","routing_key":"",)"
       R"("created_at":"2024-05-01T10:20:30Z","updated_at":"2024-05-01T10:20:30Z"},"chain_id":"c9"})",
       reencode<SendMessageResult>},
      {"stop chain result", R"({"stopped_chain_ids":["c1","c2"]})", reencode<StopChainResult>},
      {"plain stop chain result", R"({"stopped_chain_ids":[]})", reencode<StopChainResult>},
      {"nodes page result",
       R"({"nodes":[{"id":"n","chain_id":"c","sequence":1,"node_type":"perception","role":"user"}],"reached_start":true})",
       reencode<NodesPageResult>},
      {"plain nodes page result", R"({"nodes":[],"reached_start":false})", reencode<NodesPageResult>},
  });
}

// An empty object is accepted, and the keys it lacks come back with zero values. Required here
// means written on output, not demanded on input.
TEST(ConversationRecords, MissingKeysDecodeAsEmpty) {
  struct Case {
    std::string name;
    // The instantiations of reencode share this signature, which lets records of different types
    // sit in one table.
    std::string (*reencode)(std::string_view);
    std::string written;
  };
  // The hello result shows the nested case: its lists return as [] and not as null, and
  // workspace_context returns as an object with its own two empty texts. The session's missing
  // times become the zero time, 0001-01-01T00:00:00Z.
  const Case cases[] = {
      {"session", reencode<Session>,
       R"({"id":"","chain_id":"","cwd":"","title":"","routing_key":"","created_at":"0001-01-01T00:00:00Z",)"
       R"("updated_at":"0001-01-01T00:00:00Z"})"},
      {"chain", reencode<Chain>, R"({"id":"","is_main":false,"status":""})"},
      {"node", reencode<Node>, R"({"id":"","chain_id":"","sequence":0,"node_type":"","role":""})"},
      {"hello result", reencode<HelloResult>,
       R"({"version":0,"plugin_id":"","cwd":"","workspace_context":{"cwd":"","project_root":""},"sessions":[],)"
       R"("chains":[],"models":[],"model_purposes":[],"providers":[]})"},
      {"nodes page result", reencode<NodesPageResult>, R"({"nodes":[],"reached_start":false})"},
  };
  for (const auto& c : cases) {
    // The name goes into the failure message because one expectation serves the whole table.
    EXPECT_EQ(c.reencode("{}"), c.written) << c.name;
  }
}

TEST(ConversationRecords, UnknownKeysAreIgnored) {
  // The first unknown key holds a nested object and array and stands between known keys, so the
  // reader has to skip the complete value to find chain_id and sequence after it. The second one
  // comes last and holds a plain string.
  auto node = decoded<Node>(
      R"({"id":"n","future":{"deep":[1,{"x":null}]},"chain_id":"c","sequence":3,"weight":"heavy"})");
  EXPECT_EQ(node.ID, "n");
  EXPECT_EQ(node.ChainID, "c");
  EXPECT_EQ(node.Sequence, 3);
}

// Three inputs differ just in how they treat the optional keys: missing, null and empty text.
// Missing and null must give the same record, while an empty text counts as a value.
TEST(ConversationRecords, OptionalFieldsTellAbsentFromEmpty) {
  Chain absent = decoded<Chain>(R"({"id":"c"})");
  Chain null = decoded<Chain>(R"({"id":"c","parent_chain_id":null,"purpose":null,"created_at":null})");
  Chain empty = decoded<Chain>(R"({"id":"c","parent_chain_id":"","purpose":""})");
  EXPECT_FALSE(absent.ParentChainID);
  EXPECT_FALSE(absent.Purpose);
  EXPECT_FALSE(absent.CreatedAt);
  // Compares the whole records, so a null that left a trace in another field would show as well.
  EXPECT_TRUE(absent == null);
  // An assertion and not an expectation, because the next line dereferences the optional, which is
  // undefined when it holds nothing.
  ASSERT_TRUE(empty.ParentChainID);
  EXPECT_EQ(*empty.ParentChainID, "");
  ASSERT_TRUE(empty.Purpose);

  Session withoutContext = decoded<Session>(R"({"id":"s"})");
  // An empty object is enough to make the context present; its texts then take their defaults, as
  // the check on CWD shows.
  Session withEmptyContext = decoded<Session>(R"({"id":"s","workspace_context":{}})");
  EXPECT_FALSE(withoutContext.WorkspaceContext);
  ASSERT_TRUE(withEmptyContext.WorkspaceContext);
  EXPECT_EQ(withEmptyContext.WorkspaceContext->CWD, "");
}

// A node carries its time as plain text, unlike a session or chain, whose times are parsed. Code
// that needs an instant from a node has to parse this text and handle failure itself.
TEST(ConversationRecords, NodeTimeIsTextKeptAsItCame) {
  EXPECT_EQ(decoded<Node>(R"({"created_at":"not a time at all"})").CreatedAt, "not a time at all");
  // With a space for the T and no zone this is not RFC 3339, so the same text would be refused in
  // a session.
  EXPECT_EQ(decoded<Node>(R"({"created_at":"2024-05-01 10:20"})").CreatedAt, "2024-05-01 10:20");
}

TEST(ConversationRecords, TimesKeepTheirInstantAndOffset) {
  // The local time 12:20:30 at +02:00 is 10:20:30 UTC, which is 1714558830 seconds after the
  // epoch. The fraction .000001 is one microsecond, so 1000 nanoseconds, and two hours make the
  // offset 7200 seconds.
  Session session = decoded<Session>(R"({"created_at":"2024-05-01T12:20:30.000001+02:00"})");
  EXPECT_EQ(session.CreatedAt.unixSeconds(), 1714558830);
  EXPECT_EQ(session.CreatedAt.nanosecond(), 1000);
  EXPECT_EQ(session.CreatedAt.offsetSeconds(), 7200);
  // The input has no updated_at, so the field keeps the zero time.
  EXPECT_TRUE(session.UpdatedAt.isZero());
}

TEST(ConversationRecords, WrongTypesFailTheWholeRecord) {
  // The record starts with "kept" and the inputs below mostly put "new" before the bad key. A
  // decoder that stored fields while reading would therefore leave a changed id behind when it
  // fails.
  Session session = decoded<Session>(R"({"id":"kept","created_at":"2024-05-01T10:20:30Z"})");
  expectRefused(session, R"({"id":"new","created_at":"yesterday"})",
                R"(field created_at: parsing time "yesterday" as RFC 3339: )");
  // A Unix timestamp is refused although it names a valid instant, because times travel as
  // strings.
  expectRefused(session, R"({"id":"new","updated_at":1714558830})", "field updated_at: expected string, got number");
  // A date alone lacks the time and zone that RFC 3339 requires.
  expectRefused(session, R"({"id":"new","last_message_at":"2024-05-01"})",
                R"(field last_message_at: parsing time "2024-05-01" as RFC 3339: )");
  // The error path joins keys with dots and gives list positions from zero in brackets, so it
  // leads to the exact value even three levels down.
  expectRefused(session, R"({"id":"new","workspace_context":{"instruction_files":[{"size_bytes":"9"}]}})",
                "field workspace_context.instruction_files[0].size_bytes: expected number, got string");
  expectRefused(session, R"({"id":7})", "field id: expected string, got number");

  Chain chain = decoded<Chain>(R"({"id":"kept"})");
  // The shape is right but there is no month 13, so the parser has to check ranges as well as
  // layout.
  expectRefused(chain, R"({"id":"new","created_at":"2024-13-01T00:00:00Z"})",
                R"(field created_at: parsing time "2024-13-01T00:00:00Z" as RFC 3339: )");
  // An optional field accepts a missing key or null, but a present value must still have the right
  // type.
  expectRefused(chain, R"({"id":"new","parent_chain_id":5})", "field parent_chain_id: expected string, got number");
  expectRefused(chain, R"({"id":"new","is_main":"yes"})", "field is_main: expected bool, got string");
  // 1.5 is a JSON number, so the type matches and the message quotes the value that does not fit
  // an integer.
  expectRefused(chain, R"({"id":"new","depth":1.5})", "field depth: expected integer, got 1.5");

  Node node = decoded<Node>(R"({"id":"kept"})");
  expectRefused(node, R"({"id":"new","content":"text"})", "field content: expected object, got string");
  // Digits inside a string are not converted to a number.
  expectRefused(node, R"({"id":"new","sequence":"1"})", "field sequence: expected number, got string");
  expectRefused(node, R"({"id":"new","importance_score":true})", "field importance_score: expected number, got bool");

  HelloResult hello = decoded<HelloResult>(R"({"plugin_id":"kept"})");
  // Model ids are unsigned, so -1 fails, whereas a chain's depth may be negative.
  expectRefused(hello, R"({"plugin_id":"new","models":[{"id":-1}]})",
                "field models[0].id: expected unsigned integer, got -1");
  // An empty object does not pass for an empty list.
  expectRefused(hello, R"({"plugin_id":"new","sessions":{}})", "field sessions: expected array, got object");
  expectRefused(hello, R"({"plugin_id":"new","chains":[{"created_at":"x"}]})",
                R"(field chains[0].created_at: parsing time "x" as RFC 3339: )");
}

TEST(ConversationRecords, NumbersThroughDoubleStillFitIntegers) {
  auto value = base::json::parse(R"({"sequence":3.0,"seq":12})");
  ASSERT_TRUE(value);
  // Changes the parsed value in place, so it has to run before the decode. Afterwards 3.0 and 12
  // must still be taken as the integers 3 and 12, since they have no fractional part.
  base::json::numbersThroughDouble(*value);
  auto node = base::json::decode<Node>(*value);
  ASSERT_TRUE(node);
  EXPECT_EQ(node->Sequence, 3);
  EXPECT_EQ(node->Seq, 12);

  // 1e21 is a whole number but far above the largest 64-bit integer, about 9.2e18 signed, so the
  // decode must fail and not wrap or clamp.
  auto huge = base::json::parse(R"({"sequence":1e21})");
  ASSERT_TRUE(huge);
  EXPECT_FALSE(base::json::decode<Node>(*huge));
}

// The records the client writes, with their omission rules.
TEST(ConversationRecords, ParameterGoldens) {
  // Working directory and text are written even when empty; the session id, chain id and
  // attachments disappear.
  SendMessageParams fresh;
  EXPECT_EQ(encode(fresh), R"({"cwd":"","text":""})");

  fresh.CWD = "/work/p";
  fresh.Text = "if a < b && c > d";
  EXPECT_EQ(encode(fresh), R"({"cwd":"/work/p","text":"if a \u003c b \u0026\u0026 c \u003e d"})");

  SendMessageParams attached;
  attached.SessionID = "s1";
  attached.ChainID = "c1";
  attached.CWD = "/work/p";
  attached.Text = "look\n\"here\"";
  Attachment directory;
  directory.Kind = "directory";
  directory.Category = "directory";
  directory.Path = "/work/p/src";
  directory.Name = "src";
  directory.MIMEType = "inode/directory";
  // The directory leaves SizeBytes at 0, and its size_bytes key is still expected in the output.
  // The file below leaves this flag false, and there the is_directory key is absent.
  directory.IsDirectory = true;
  directory.HandlingHint = "List it first.";
  directory.PreferredTools = {"list_dir", "grep"};
  Attachment file;
  file.Kind = "file";
  file.Path = "/work/p/a.bin";
  file.Name = "a.bin";
  file.SizeBytes = 12;
  // The order of the list is the order in the JSON text.
  attached.Attachments = {directory, file};
  EXPECT_EQ(encode(attached),
            R"({"session_id":"s1","chain_id":"c1","cwd":"/work/p","text":"look\n\"here\"","attachments":[)"
            R"({"kind":"directory","category":"directory","path":"/work/p/src","name":"src",)"
            R"("mime_type":"inode/directory","size_bytes":0,"is_directory":true,"handling_hint":"List it first.",)"
            R"("preferred_tools":["list_dir","grep"]},)"
            R"({"kind":"file","path":"/work/p/a.bin","name":"a.bin","size_bytes":12}]})");

  EXPECT_EQ(encode(HelloParams{"/w"}), R"({"cwd":"/w"})");
  EXPECT_EQ(encode(WorkspaceContextParams{}), R"({"cwd":""})");
  // No key is required here, so empty parameters give an empty object.
  EXPECT_EQ(encode(ResumeParams{}), "{}");
  EXPECT_EQ(encode(ResumeParams{"s", "c", "/w"}), R"({"session_id":"s","chain_id":"c","cwd":"/w"})");
  EXPECT_EQ(encode(StopChainParams{}), R"({"chain_id":""})");
  EXPECT_EQ(encode(StopChainParams{"c", "/w"}), R"({"chain_id":"c","cwd":"/w"})");
  // Zero means unset for both numbers here, so neither limit nor from_seq is written.
  EXPECT_EQ(encode(NodesParams{"c", 0, 0}), R"({"chain_id":"c"})");
  // The numbers are filled by position, limit first and from_seq second. Swapping the two members
  // in the struct could still compile and would exchange their values, which the distinct 500 and
  // 17 reveal.
  EXPECT_EQ(encode(NodesParams{"c", 500, 17}), R"({"chain_id":"c","limit":500,"from_seq":17})");
  // Here before_seq is written even as 0, unlike from_seq above, while a limit of 0 is still left
  // out.
  EXPECT_EQ(encode(NodesPageParams{"c", 0, 0}), R"({"chain_id":"c","before_seq":0})");
  EXPECT_EQ(encode(NodesPageParams{"c", 120, 500}), R"({"chain_id":"c","before_seq":120,"limit":500})");
}

}  // namespace
}  // namespace ozmira::protocol
