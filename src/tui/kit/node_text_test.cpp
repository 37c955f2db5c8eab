/*
 * Pins down how a node's content becomes display text and how thinking text loses its wrappers.
 * Two parameterised suites send one literal per row through nodeTextFromNode and cleanThinkingText
 * and compare whole strings, so a stray blank or line feed fails the row. A plain test checks
 * nodeTextView on packed members, where the order of keys decides. The rows share no state, and a
 * row's name becomes part of its test's name, so it must be unique in its suite and hold only
 * letters, digits or underscores.
 */
#include "tui/kit/node_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ozmira::tui {
namespace {

// The literal must be the JSON text of an object, since get asks for one. The other record fields
// keep their defaults.
protocol::Node node(std::string type, const char* content) {
  protocol::Node n;
  n.NodeType = std::move(type);
  n.Content = base::json::Value::parse(content).get<base::json::Object>();
  return n;
}

struct NodeCase {
  std::string name, type;
  const char* content;
  std::string want;
};

class NodeTextFromNode : public testing::TestWithParam<NodeCase> {};

TEST_P(NodeTextFromNode, ByType) {
  const NodeCase& c = GetParam();
  EXPECT_EQ(nodeTextFromNode(node(c.type, c.content)), c.want);
}

// Key priority depends on the type: thinking takes full_text before text, a summary takes
// summary_text before content. A tool call joins name and arguments with a blank, a tool result
// joins name and body with a line feed. ToolCallArgs writes q before a but expects a first, so
// object arguments come out with sorted keys.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTextFromNode,
    testing::Values(
        NodeCase{"SystemMessage", "system", R"({"description":"d","message":"m"})", "m"},
        NodeCase{"SystemLaterKey", "system", R"({"command":"ls"})", "ls"},
        NodeCase{"SystemFallback", "system", R"({"event_type":"compaction"})", "compaction"},
        NodeCase{"SystemNothing", "system", R"({"other":"x"})", ""},
        NodeCase{"Summary", "summary", R"({"summary_text":"short","content":"long"})", "short"},
        NodeCase{"Thinking", "thinking", R"({"text":"<thinking>idea</thinking>"})", "idea"},
        NodeCase{"ThinkingFullTextFirst", "thinking", R"({"text":"t","full_text":"full"})", "full"},
        NodeCase{"ToolCallNoArguments", "tool_call", R"({"tool_name":"read_file"})", "read_file"},
        NodeCase{"ToolCallArgs", "tool_call", R"({"name":"grep","args":{"q":"x","a":1}})", R"(grep {"a":1,"q":"x"})"},
        NodeCase{"ToolCallArguments", "tool_call", R"({"name":"grep","arguments":"  -r x "})", "grep -r x"},
        NodeCase{"ToolResult", "tool_result", R"({"tool_name":"ls","output":"a\nb"})", "ls\na\nb"},
        NodeCase{"ToolResultWithoutName", "tool_result", R"({"result":"done"})", "done"},
        NodeCase{"ToolResultData", "tool_result", R"({"name":"x","data":[1,2]})", "x\n[1,2]"},
        NodeCase{"MessageText", "perception", R"({"text":"hello"})", "hello"},
        NodeCase{"MessageFromPayload", "transmission", R"({"payload":{"content":"inner"}})", "inner"},
        NodeCase{"MessagePayloadOrder", "transmission",
                 R"({"raw_data":{"text":"raw"},"visible_payload":{"text":"visible"}})", "visible"},
        NodeCase{"MessageWholeContent", "transmission", R"({"weird":[1]})", R"({"weird":[1]})"},
        // A text that is there but empty or blank is a blank message, not JSON.
        NodeCase{"MessageEmptyText", "transmission", R"({"text":""})", ""},
        NodeCase{"MessageBlankContent", "perception", R"({"content":"  \n "})", ""},
        NodeCase{"MessageEmptyPayloadText", "transmission", R"({"payload":{"text":""}})", ""},
        NodeCase{"MessageTextNotAString", "transmission", R"({"text":5})", R"({"text":5})"},
        NodeCase{"EmptyContent", "transmission", R"({})", ""},
        NodeCase{"Sanitised", "perception", R"({"text":"a\u001b[31mb\r\nc\td"})", "ab\nc\td"}),
    [](const auto& info) { return info.param.name; });

TEST(NodeText, KeysInOrder) {
  // nodeTextView returns a view into the packed members, so the objects stay in named locals while
  // the results are compared.
  const auto content = [](const char* json) { return base::json::PackedObject::fromValue(base::json::Value::parse(json)); };
  // full_text stands first in the JSON, yet response wins: the fixed key order decides, not the
  // document's.
  const auto responseFirst = content(R"({"full_text":"f","response":"r"})");
  // payload holds a string here, so the search passes over it and goes on to raw_data.
  const auto inPayload = content(R"({"payload":"not an object","raw_data":{"message":"m"}})");
  const auto none = content(R"({"payload":{"other":"x"}})");
  EXPECT_EQ(nodeTextView(responseFirst.members()), "r");
  EXPECT_EQ(nodeTextView(inPayload.members()), "m");
  EXPECT_EQ(nodeTextView(none.members()), "");
}

struct ThinkingCase {
  std::string name, input, want;
};

class CleanThinkingText : public testing::TestWithParam<ThinkingCase> {};

TEST_P(CleanThinkingText, Cleans) { EXPECT_EQ(cleanThinkingText(GetParam().input), GetParam().want); }

// A wrapper tag goes only when it fills its line, in upper or lower case, and the line feed stays:
// two such lines between "text" and "more" leave two empty lines. Several <thinking> bodies are
// joined by an empty line and the text between them is dropped, but a lone blank block leaves the
// input as it is. Braces that don't parse, or an object without a text, also come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, CleanThinkingText,
    testing::Values(
        ThinkingCase{"Empty", "  ", ""},
        ThinkingCase{"NodeAndPayload", "<node id=\"1\"><payload>a</payload></node>", "a"},
        ThinkingCase{"NodeAcrossLines", "  <node>\n  <payload>\n line one\nline two \n</payload>\n</node>\n",
                     "line one\nline two"},
        ThinkingCase{"TwoThinkingBlocks", "<thinking>x</thinking> junk <thinking kind=\"a\">y</thinking>", "x\n\ny"},
        ThinkingCase{"EmptyThinkingBlocksDropped", "<thinking> </thinking>keep", "<thinking> </thinking>keep"},
        ThinkingCase{"ToolCallRemoved", "before <tool_call name=\"x\">{...}\n</tool_call> after", "before  after"},
        ThinkingCase{"WrapperTagLines", "<assistant_turn>\ntext\n  </TOOL_CALLS>  \n<Turn a=1>\nmore",
                     "text\n\n\nmore"},
        ThinkingCase{"TagInsideLineKept", "see <turn> here", "see <turn> here"},
        ThinkingCase{"PayloadOnly", "<payload> p </payload>", "p"},
        ThinkingCase{"JSONText", R"({"text":"hi"})", "hi"},
        ThinkingCase{"JSONFullText", R"({"full_text":"ft","content":"c"})", "ft"},
        ThinkingCase{"JSONWithoutText", R"({"n":1})", R"({"n":1})"},
        ThinkingCase{"NotJSON", "{not json}", "{not json}"},
        ThinkingCase{"Plain", "  just thinking  ", "just thinking"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace ozmira::tui
