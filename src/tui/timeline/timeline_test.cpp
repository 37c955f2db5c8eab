#include "tui/timeline/timeline.h"

#include <gtest/gtest.h>

#include "text/escape.h"

namespace ozmira::tui {
namespace {

protocol::Node node(std::string type, base::json::Object content, base::json::Object metadata = {}) {
  protocol::Node n;
  n.NodeType = std::move(type);
  n.Content = std::move(content);
  n.Metadata = std::move(metadata);
  return n;
}

protocol::Node call(std::string tool, std::string id = "") {
  base::json::Object content{{"tool_name", tool}};
  if (!id.empty()) content["call_id"] = id;
  return node("tool_call", content);
}

protocol::Node result(std::string tool, std::string id = "") {
  base::json::Object content{{"tool_name", tool}, {"output", "ok"}};
  if (!id.empty()) content["call_id"] = id;
  return node("tool_result", content);
}

TEST(TimelineCallID, FromContentThenMetadata) {
  EXPECT_EQ(timelineCallID(node("tool_call", {{"call_id", " a "}, {"tool_call_id", "b"}})), "a");
  EXPECT_EQ(timelineCallID(node("tool_call", {{"call_id", "  "}, {"tool_call_id", "b"}})), "b");
  EXPECT_EQ(timelineCallID(node("tool_call", {}, {{"call_id", " m "}})), "m");
  EXPECT_EQ(timelineCallID(node("tool_call", {}, {{"call_id", 5}})), "");
  EXPECT_EQ(timelineCallID(node("tool_call", {})), "");
}

TEST(HiddenTimelineNode, HiddenToolsAndTheirResults) {
  struct Case {
    std::string name;
    protocol::Node n;
    bool hidden;
  };
  auto failed = result("send_message");
  failed.Content["success"] = false;
  auto succeeded = result("send_message");
  succeeded.Content["success"] = true;
  for (const Case& c : {
           Case{"hidden call", call("send_message"), true},
           Case{"name normalised", call(" Set-Idle-Mode "), true},
           Case{"under name", node("tool_call", {{"name", "idle_mode"}}), true},
           Case{"its result", result("send_message"), true},
           Case{"its succeeded result", succeeded, true},
           Case{"its failed result", failed, false},
           Case{"shown tool", call("read_file"), false},
           Case{"message", node("transmission", {{"tool_name", "send_message"}}), false},
       }) {
    EXPECT_EQ(hiddenTimelineNode(c.n), c.hidden) << c.name;
  }
}

TEST(ChainHasRunningTool, Cases) {
  struct Case {
    std::string name;
    std::vector<protocol::Node> nodes;
    bool running;
  };
  for (const Case& c : {
           Case{"nothing", {}, false},
           Case{"call without result", {call("bash", "1")}, true},
           Case{"answered", {call("bash", "1"), result("bash", "1")}, false},
           Case{"other answered", {call("bash", "1"), result("bash", "2")}, true},
           Case{"hidden call", {call("send_message", "1")}, false},
           Case{"id-less outnumber", {call("a"), call("b"), result("a")}, true},
           Case{"id-less balanced", {call("a"), result("a")}, false},
       }) {
    EXPECT_EQ(chainHasRunningTool(c.nodes), c.running) << c.name;
  }
}

TEST(RenderTimelineStateMode, PlainUnitsSeparatedByAnEmptyLine) {
  const std::vector<protocol::Node> nodes = {
      node("perception", {{"text", "hello"}}),
      node("transmission", {}),                 // no text: no unit
      call("send_message"),                       // hidden
      node("transmission", {{"text", "hi \x1b[31mthere"}}),
  };
  const timelineRender full = renderTimelineStateMode(nodes, 40, {}, "", "", timelineViewFull);
  EXPECT_EQ(full.text, "hello\n\nhi there");
  EXPECT_TRUE(full.hits.empty());
}

TEST(RenderTimelineStateMode, CompactLeavesToolsOutAndNarrowWidthsWrapAtTwenty) {
  const std::vector<protocol::Node> nodes = {
      node("perception", {{"text", "alpha beta gamma delta epsilon"}}),
      call("read_file"),
  };
  const timelineRender compact = renderTimelineStateMode(nodes, 5, {}, "", "", timelineViewCompact);
  EXPECT_EQ(compact.text, "alpha beta gamma\ndelta epsilon");
  const timelineRender full = renderTimelineStateMode(nodes, 80, {}, "", "", timelineViewFull);
  EXPECT_NE(full.text.find("read_file"), std::string::npos);
}

}  // namespace
}  // namespace ozmira::tui
