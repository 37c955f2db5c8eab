/*
 * Builds small chains by hand and checks the rows, titles, search hits and glyphs made from them.
 * Whole entries are compared where the merging matters, so a change to any field shows up, keys
 * and sequences included. The other tests look at single fields or use the sequence number to tell
 * which rows came back.
 */
#include "tui/timeline/activity_entries.h"

#include <gtest/gtest.h>

#include "tui/kit/palette.h"
#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;
using base::json::Object;

// Six nodes give four rows: both results for "b1" fold into the first call, while the others find
// no call to join.
TEST(ActivityEntries, ToolCallsMergeWithTheirResults) {
  const std::vector<protocol::Node> nodes{
      call("bash", "b1", {{"command", "make"}}, 1),
      call("grep", "", {}, 2),  // no arguments, no call id
      result("bash", "b1", "built\nfine", 3),
      result("bash", "b1", "again", 4),      // a second result updates the same row
      result("", "zz", "orphan", 5, true),   // no call with this id: a row of its own
      timeline_testing::node("tool_result", {{"name", "fetch"}, {"call_id", "u"}, {"result", ""}, {"success", "false"}}, 6, "r6"),
  };
  const std::vector<activityEntry> rows = activityEntriesFor(nodes, "");
  // The first row shows what a join changes. Status and summary come from the last result, both
  // results stand in the details in order of arrival, and the key and sequence are still those of
  // the call.
  const std::vector<activityEntry> want{
      {"call-1", "tool", "bash", "again", "Arguments\n{\"command\":\"make\"}\n\nResult\nbuilt\nfine\n\nResult\nagain",
       "success", 1},
      {"call-2", "tool", "grep", "waiting for result", "", "running", 2},
      {"result-5", "tool", "tool result", "orphan", "orphan", "error", 5},
      // "success" as a text is no failure, whatever it says.
      {"r6", "tool", "fetch", "success", "", "success", 6},
  };
  EXPECT_EQ(rows, want);
}

// Both calls use the id "x". The result goes to the second, which took over the id, and the first
// stays "running" for good.
TEST(ActivityEntries, ALaterCallWithTheSameIDTakesTheResult) {
  const std::vector<protocol::Node> nodes{
      call("read", "x", {{"path", "a"}}, 1),
      call("read", "x", {{"path", "b"}}, 2),
      result("read", "x", "contents", 3),
  };
  const std::vector<activityEntry> rows = activityEntriesFor(nodes, "");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Status, "running");
  EXPECT_EQ(rows[1].Status, "success");
  EXPECT_EQ(rows[1].Details, "Arguments\n{\"path\":\"b\"}\n\nResult\ncontents");
}

TEST(ActivityEntries, ArgumentsFromTheirTextAndTheCallIDFromMetadata) {
  // The arguments are plain text here rather than an object, and their outer blanks must not reach
  // the details.
  protocol::Node c = timeline_testing::node("tool_call", {{"tool_name", "edit"}, {"arguments", "  line one\nline two "}}, 1, "c1");
  // The blanks around the id must be dropped before it is compared; otherwise "m1" of the result
  // would not match and there would be two rows.
  c.Metadata.set("call_id", " m1 ");
  protocol::Node r = timeline_testing::node("tool_result", {{"tool_name", "edit"}, {"tool_call_id", "m1"}, {"output", "ok"}}, 2, "r1");
  const std::vector<activityEntry> rows = activityEntriesFor({c, r}, "");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Summary, "ok");
  EXPECT_EQ(rows[0].Details, "Arguments\nline one\nline two\n\nResult\nok");
}

// Goes through each system event with a title of its own, then the node types. The event may stand
// under either key and in any case, and an unknown type is upper-cased beyond ASCII too, as
// "übung_ñ" shows.
TEST(ActivityEntries, NodeTitlesAndStatuses) {
  struct Case {
    protocol::Node node;
    activityTitle want;
  };
  auto sys = [](Object content) { return timeline_testing::node("system", std::move(content), 1); };
  const Case cases[] = {
      {sys({{"event_type", "chain.closed"}}), {"Chain closed", "info"}},
      {sys({{"event", "Chain_Closed"}}), {"Chain closed", "info"}},
      {sys({{"event_type", "chain.finished"}}), {"Chain finished", "complete"}},
      {sys({{"event_type", "chain_finished"}, {"child_chain_id", "k"}}), {"Subagent finished", "complete"}},
      {sys({{"event_type", "child_chain_init"}}), {"Chain started", "info"}},
      {sys({{"event_type", "child_chain_spawned"}}), {"Subagent spawned", "info"}},
      {sys({{"event_type", "ozmira_code_context"}}), {"Workspace context", "info"}},
      {sys({{"event_type", "chain_message_received"}}), {"Chain message", "info"}},
      {sys({{"event_type", "command_complete"}}), {"System", "info"}},
      {sys({}), {"System", "info"}},
      {timeline_testing::node("summary", {}, 1), {"Context compressed", "info"}},
      {timeline_testing::node("thinking", {}, 1), {"Thinking", "running"}},
      {timeline_testing::node("perception", {}, 1), {"User message", "input"}},
      {timeline_testing::node("transmission", {}, 1), {"Ozmira response", "complete"}},
      {timeline_testing::node("memo", {}, 1), {"MEMO", "info"}},
      {timeline_testing::node("übung_ñ", {}, 1), {"ÜBUNG_Ñ", "info"}},
  };
  // Printing the node type narrows a failure down, though the system cases all share one.
  for (const Case& c : cases) EXPECT_EQ(activityNodeTitle(c.node), c.want) << c.node.NodeType;
}

TEST(ActivityEntries, OtherNodesKeepTheirWholeText) {
  // The second line is far longer than any summary should be: the details must hold all 3000
  // characters, the summary just "First line".
  const std::string longReply = "First line\n" + std::string(3000, 'x');
  const std::vector<protocol::Node> nodes{
      message("perception", "hi", 1),
      message("transmission", longReply, 2),
      timeline_testing::node("transmission", {}, 3, "blank"),  // no text: no row
      message("thinking", "<thinking>ponder</thinking>", 4),
  };
  const std::vector<activityEntry> rows = activityEntriesFor(nodes, "");
  // Four nodes but three rows, because the transmission without content makes none; the indices
  // below count rows, not nodes.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (activityEntry{"msg-1", "perception", "User message", "hi", "hi", "input", 1}));
  EXPECT_EQ(rows[1].Details, longReply);
  EXPECT_EQ(rows[1].Summary, "First line");
  EXPECT_EQ(rows[2].Kind, "thinking");
  // The surrounding thinking tags are taken off before the text becomes the row's details.
  EXPECT_EQ(rows[2].Details, "ponder");
}

TEST(ActivityEntries, FilterAcrossFieldsAndTheSequence) {
  const std::vector<protocol::Node> nodes{
      message("perception", "please EDIT the parser", 1),
      call("edit_file", "e", {{"path", "p.go"}}, 2),
      message("transmission", "answer 42", 7),
      message("transmission", "other", 42),
  };
  // Sequences are unique within this chain, so they identify the rows a filter kept and also show
  // their order.
  auto keys = [&](std::string_view filter) {
    std::vector<int64_t> out;
    for (const auto& row : activityEntriesFor(nodes, filter)) out.push_back(row.Sequence);
    return out;
  };
  // The filter is trimmed and lower-cased, then matches "EDIT" in the first row's text and
  // "edit_file" as the second row's title.
  EXPECT_EQ(keys("  edit "), (std::vector<int64_t>{1, 2}));
  // The first hit is in the text "answer 42", the second in the sequence number 42, whose row has
  // the text "other".
  EXPECT_EQ(keys("42"), (std::vector<int64_t>{7, 42}));
  // The call has no result in this chain, so it still has the status it started with.
  EXPECT_EQ(keys("RUNNING"), (std::vector<int64_t>{2}));
  // Neither message holds these words; the hit comes from the title given to transmissions.
  EXPECT_EQ(keys("ozmira response"), (std::vector<int64_t>{7, 42}));
  EXPECT_EQ(keys("msg-1"), (std::vector<int64_t>{}));  // the key is not searched
  // A blank filter is trimmed to nothing and keeps all four rows.
  EXPECT_EQ(keys(" "), (std::vector<int64_t>{1, 2, 7, 42}));
}

// The status matters for tools alone. "info" is none of the statuses a tool row is given by its
// nodes and stands for the fallback glyph, and a thinking row that is "running" keeps its diamond
// instead of the spinner.
TEST(ActivityEntries, Markers) {
  struct Case {
    std::string kind, status;
    std::string glyph;
    text::Color color;
  };
  const Case cases[] = {
      {"tool", "error", "●", colorRed},       {"tool", "success", "●", colorGreen},
      {"tool", "running", "⠙", colorOrange},  {"tool", "info", "◌", colorOrange},
      {"system", "info", "○", colorPurple},   {"thinking", "running", "◆", colorBlue},
      {"perception", "input", "●", colorBlue}, {"transmission", "complete", "●", colorAccent},
      {"summary", "info", "•", colorDim},
  };
  for (const Case& c : cases) {
    // Kind and status are enough, as activityMarker reads no other field of the row.
    activityEntry row;
    row.Kind = c.kind;
    row.Status = c.status;
    const activityMark mark = activityMarker(row, "⠙");
    EXPECT_EQ(mark.glyph, c.glyph) << c.kind << " " << c.status;
    EXPECT_EQ(mark.color, c.color) << c.kind << " " << c.status;
  }
}

}  // namespace
}  // namespace ozmira::tui
