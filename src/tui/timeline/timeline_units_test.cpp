/*
 * Checks how chains of nodes become timeline units, and that a plan extended after new nodes
 * arrive matches one made from scratch. Nodes built by small helpers run through the grouping, and
 * the resulting units or plans are turned into short texts, so an expectation is a list of strings
 * and a mismatch prints readably. Tables of named cases pin the pairing, hiding and merging rules,
 * and random chains add mixtures no table lists. The remaining tests take the pieces the grouping
 * rests on: tool keys, arguments, families, call ids, hidden names, completion events and the
 * compact view.
 */
#include "tui/timeline/timeline_units.h"

#include <gtest/gtest.h>

#include <random>

#include "tui/timeline/timeline_test_support.h"

namespace ozmira::tui {
namespace {

using namespace timeline_testing;

// A unit as a short text: "msg:<type>", "think:<n>", or the tools as
// name[=result output | running] and "+sys" per system node.
std::string describe(const timelineUnit& u) {
  // The tests run in order of precedence: a message or a run of thoughts returns at once, so what
  // follows sees just tools and system nodes.
  if (u.HasNode) return "msg:" + u.Node.NodeType.str();
  if (!u.Thoughts.empty()) return "think:" + std::to_string(u.Thoughts.size());
  std::string out;
  for (const auto& t : u.Tools) {
    if (!out.empty()) out += ",";
    // A result is shown by its node ID, not its text, which makes it visible when two calls share
    // one result. A call without a result gets "~".
    out += t.Name + (t.Result ? "=" + t.Result->ID : "~");
  }
  // The marks follow the tools, so a completion lying between two calls still prints at the end:
  // read, bash, completion, read gives "read_file~,bash~,read~+sys".
  for (size_t i = 0; i < u.SystemNodes.size(); ++i) out += "+sys";
  return out;
}

std::vector<std::string> describeAll(const std::vector<protocol::Node>& nodes) {
  std::vector<std::string> out;
  for (const auto& u : timelineUnits(nodes)) out.push_back(describe(u));
  return out;
}

// Runs whole chains through timelineUnits and compares the units in order. The number given to
// each helper is the node's sequence, and it also ends the node ID, so "grep=result-2" names the
// result built with sequence 2.
TEST(TimelineUnits, PairingHidingAndMerging) {
  // The last argument marks the result as failed. That is what brings a hidden tool back into
  // view, together with the call it answers; a successful result of the same tool stays dropped.
  auto failedHidden = result("send_message", "h", "boom", 3, true);
  struct Case {
    std::string name;
    std::vector<protocol::Node> nodes;
    std::vector<std::string> units;
  };
  // Pairing goes by call id, where order does not matter: for calls at 1 and 3 with results at 2
  // and 4, both calls take the result at 2 and the one at 4 appears nowhere. Without an id, a call
  // pairs only with the node right after it and only if the names match regardless of case, so a
  // message in between leaves two separate units.
  for (const Case& c : {
           Case{"empty", {}, {}},
           Case{"result before its call joins the call",
                {result("grep", "1", "x", 1), call("grep", "1", {}, 2)}, {"grep=result-1"}},
           Case{"id-less result before its call stays alone",
                {result("grep", "", "x", 1), call("grep", "", {}, 2)}, {"grep=result-1,grep~"}},
           Case{"two calls share the first result; a second result is never shown",
                {call("grep", "1", {}, 1), result("grep", "1", "a", 2), call("grep", "1", {}, 3),
                 result("grep", "1", "b", 4)},
                {"grep=result-2,grep=result-2"}},
           Case{"results whose id no call carries show alone",
                {result("grep", "x", "a", 1), result("grep", "y", "b", 2)}, {"grep=result-1,grep=result-2"}},
           Case{"id-less pairs with the next node of the same name, any case",
                {call("Grep", "", {}, 1), result("grep", "", "a", 2)}, {"Grep=result-2"}},
           Case{"id-less with another name stays apart",
                {call("grep", "", {}, 1), result("find", "", "a", 2)}, {"grep~", "find=result-2"}},
           Case{"id-less with a node between stays apart",
                {call("grep", "", {}, 1), message("perception", "hi", 2), result("grep", "", "a", 3)},
                {"grep~", "msg:perception", "grep=result-3"}},
           Case{"hidden tools and their results are dropped",
                {call("send_message", "h", {}, 1), result("send_message", "h", "ok", 2), call(" Set-Idle-Mode ", "", {}, 3),
                 call("IDLE_MODE", "", {}, 4)},
                {}},
           Case{"a failed hidden call shows", {call("send_message", "h", {}, 1), failedHidden}, {"send_message=result-3"}},
           Case{"blank messages dropped, a blank summary and a command completion kept",
                {node("perception", {}, 1), node("transmission", {}, 2), node("summary", {}, 3, "s"),
                 commandDone("", 4)},
                {"msg:summary", "+sys"}},
           Case{"thoughts merge around nothing else",
                {message("thinking", "a", 1), message("thinking", "b", 2), call("bash", "1", {}, 3),
                 message("thinking", "c", 4)},
                {"think:2", "bash~", "think:1"}},
           Case{"reads, terminal and completions form one explore group",
                {call("read_file", "1", {}, 1), call("bash", "2", {}, 2), commandDone("make", 3),
                 call("read", "3", {}, 4)},
                {"read_file~,bash~,read~+sys"}},
           Case{"an edit then a write are two units",
                {call("edit_file", "1", {}, 1), call("write_file", "2", {}, 2)}, {"edit_file~", "write_file~"}},
           Case{"two calls of one unlisted tool group", {call("grep", "1", {}, 1), call("grep", "2", {}, 2)},
                {"grep~,grep~"}},
           Case{"fetch and search are research", {call("fetch", "1", {}, 1), call("search", "2", {}, 2)},
                {"fetch~,search~"}},
           Case{"a completion after an edit stands alone",
                {call("edit_file", "1", {}, 1), commandDone("make", 2)}, {"edit_file~", "+sys"}},
           Case{"a terminal call after a lone completion joins it",
                {commandDone("make", 1), call("bash", "1", {}, 2)}, {"bash~+sys"}},
           Case{"a message between tools starts a new unit",
                {call("grep", "1", {}, 1), message("transmission", "x", 2), call("grep", "2", {}, 3)},
                {"grep~", "msg:transmission", "grep~"}},
       }) {
    EXPECT_EQ(describeAll(c.nodes), c.units) << c.name;
  }
}

// A plan as text, one line per unit: where it opened, its message, its
// tools as call/result positions, thoughts, system nodes and group family.
std::vector<std::string> planLines(const timelineUnitPlan& plan) {
  // The texts hold interned family ids and node positions, so two plans compare meaningfully only
  // when made from the same facts and interner.
  std::vector<std::string> out;
  for (size_t u = 0; u < plan.units.size(); ++u) {
    const auto& unit = plan.units[u];
    std::string line = "@" + std::to_string(plan.unitStarts[u]) + " node " + std::to_string(unit.node) + " tools";
    // Begin and end are a half-open range into the plan's shared tool list; equal bounds mean the
    // unit has no tools. Thoughts and system nodes below work the same way.
    for (int32_t i = unit.toolBegin; i < unit.toolEnd; ++i) {
      const auto& t = plan.tools[static_cast<size_t>(i)];
      line += " " + std::to_string(t.call) + "/" + std::to_string(t.result);
    }
    line += " thoughts";
    for (int32_t i = unit.thoughtBegin; i < unit.thoughtEnd; ++i) {
      line += " " + std::to_string(plan.thoughts[static_cast<size_t>(i)]);
    }
    line += " systems";
    for (int32_t i = unit.systemBegin; i < unit.systemEnd; ++i) {
      line += " " + std::to_string(plan.systems[static_cast<size_t>(i)]);
    }
    out.push_back(line + " family " + std::to_string(unit.groupFamily));
  }
  return out;
}

// Plans nodes[0, split), extends the plan to all nodes and checks it
// against a plan made afresh; the units the extension says it kept must be
// those of the first plan.
void expectExtensionLikeFreshPlan(const std::vector<protocol::Node>& nodes, size_t split, const std::string& name) {
  // One interner serves both plans, since a second one could hand out other ids for the same texts
  // and make equal plans look different.
  timelineInterner interner;
  std::vector<timelineNodeFacts> facts;
  // Only the nodes before the split are turned into facts here, so the first plan is made with an
  // interner that may still grow. The extension then has to cope with call ids the first plan had
  // no slots for.
  for (size_t i = 0; i < split; ++i) facts.push_back(timelineFactsOf(nodes[i], interner));
  timelineUnitPlan extended;
  planTimelineUnits(facts, nullptr, interner.size(), extended);
  // Taken now because extendTimelineUnits rewrites the plan in place, and the kept units are later
  // compared with this earlier state.
  const auto before = planLines(extended);
  for (size_t i = split; i < nodes.size(); ++i) facts.push_back(timelineFactsOf(nodes[i], interner));
  const size_t kept = extendTimelineUnits(facts, interner.size(), extended);
  timelineUnitPlan fresh;
  planTimelineUnits(facts, nullptr, interner.size(), fresh);
  const auto after = planLines(extended);
  // A failed ASSERT returns from this helper, not from the calling test, so the remaining splits
  // are still checked; the message therefore carries the case name and split.
  ASSERT_EQ(after, planLines(fresh)) << name << ", split at " << split;
  // Must come before the comparison below, which reads this many lines from both lists and would
  // run past the end of the shorter one otherwise.
  ASSERT_LE(kept, std::min(before.size(), after.size())) << name << ", split at " << split;
  // The count promises an unchanged prefix. If a late result answers the call in unit 0, that line
  // changes from "0/-1" to "0/3", so only a count of 0 can pass here.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(kept), after.begin()))
      << name << ", split at " << split;
}

TEST(ExtendTimelineUnits, LikeAFreshPlanAtEverySplit) {
  auto failedHidden = result("send_message", "h", "boom", 4, true);
  struct Case {
    std::string name;
    std::vector<protocol::Node> nodes;
  };
  // Each chain has a later node that reaches back or grows the last unit. The failed hidden result
  // is the sharpest: its call at position 0 opened no unit before, and now one must appear ahead
  // of units already planned.
  for (const Case& c : {
           Case{"a result answers a call several units back",
                {call("edit_file", "1", {}, 1), message("perception", "a", 2), message("transmission", "b", 3),
                 result("edit_file", "1", "done", 4)}},
           Case{"a call claims an earlier result and hides the others of its id",
                {result("grep", "1", "a", 1), message("perception", "a", 2), result("grep", "1", "b", 3),
                 call("grep", "1", {}, 4)}},
           Case{"two calls of one id answered by a later result",
                {call("grep", "1", {}, 1), message("perception", "a", 2), call("grep", "1", {}, 3),
                 result("grep", "1", "a", 4)}},
           Case{"a failed result shows a hidden call that opened no unit",
                {call("send_message", "h", {}, 1), message("perception", "a", 2), message("thinking", "t", 3),
                 failedHidden}},
           Case{"an id-less result pairs with the call just before",
                {message("perception", "a", 1), call("grep", "", {}, 2), result("grep", "", "a", 3)}},
           Case{"thoughts, an explore group and a completion grow the last unit",
                {message("thinking", "a", 1), message("thinking", "b", 2), call("read_file", "1", {}, 3),
                 call("bash", "2", {}, 4), commandDone("make", 5), result("bash", "2", "ok", 6),
                 call("read", "3", {}, 7)}},
           Case{"blank and hidden nodes between units",
                {node("perception", {}, 1), call("idle_mode", "", {}, 2), message("perception", "a", 3),
                 node("transmission", {}, 4), call("grep", "1", {}, 5), result("idle_mode", "", "ok", 6)}},
       }) {
    // Both ends are included: split 0 extends a plan of no nodes, and the last split extends a
    // complete plan with nothing added. A chain of 4 nodes is thus checked 5 times.
    for (size_t split = 0; split <= c.nodes.size(); ++split) expectExtensionLikeFreshPlan(c.nodes, split, c.name);
  }

  // Random chains of the same kinds of node, with few call ids so that
  // pairs, repeats and orphans abound.
  std::mt19937 random(7);
  // Gives 0 to n - 1; n must be positive, as it is the divisor. The fixed seed above lets a
  // failing chain be built again by rerunning the test.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::vector<std::string> tools{"grep", "bash", "read_file", "edit_file", "send_message"};
  for (int chain = 0; chain < 300; ++chain) {
    std::vector<protocol::Node> nodes;
    // Counts steps, not nodes: 1 to 14 of them, and as one kind of step adds two nodes, a chain
    // can reach 28.
    const int length = 1 + pick(14);
    for (int64_t seq = 1; seq <= length; ++seq) {
      const std::string tool = tools[static_cast<size_t>(pick(5))];
      // A third of the ids are empty, and the rest are "0", "1" or "2". With so few values,
      // several calls and results often meet on one id.
      const std::string id = pick(3) == 0 ? "" : std::to_string(pick(3));
      switch (pick(7)) {
        case 0: nodes.push_back(call(tool, id, {}, seq)); break;
        // Half the results fail, so hidden send_message calls are sometimes shown and sometimes
        // dropped.
        case 1: nodes.push_back(result(tool, id, "out", seq, pick(2) == 0)); break;
        case 2: nodes.push_back(message("thinking", "t", seq)); break;
        // One text in four is a lone space, giving messages that open no unit and so shift unit
        // numbers against node positions.
        case 3: nodes.push_back(message(pick(2) == 0 ? "perception" : "transmission", pick(4) ? "m" : " ", seq)); break;
        case 4: nodes.push_back(commandDone("make", seq)); break;
        case 5: nodes.push_back(node("summary", {}, seq, "s")); break;
        // Puts a result directly after its call, the one arrangement in which an empty id can
        // still pair.
        default: nodes.push_back(call(tool, id, {}, seq)), nodes.push_back(result(tool, id, "out", seq)); break;
      }
    }
    for (size_t split = 0; split <= nodes.size(); ++split) {
      expectExtensionLikeFreshPlan(nodes, split, "random chain " + std::to_string(chain));
    }
  }
}

// Covers where the key, name and sequence come from as the nodes offer less and less. The name
// keeps its spelling while the family is normalised: "Run-Command" stays as it is but belongs to
// "terminal".
TEST(NewTimelineTool, KeysNamesAndSequence) {
  struct Case {
    std::string name;
    protocol::Node call;
    std::optional<protocol::Node> result;
    std::string key, toolName, family;
    int64_t sequence;
  };
  // An entirely empty call stands for a result that has none, so the key, name and sequence have
  // to come from the result.
  protocol::Node bare;
  auto keyless = node("tool_call", {}, 0, "");
  // With the node ID empty too, clearing the chain leaves ":0" as the node key, hence the expected
  // "tool::0".
  keyless.ChainID = {};
  for (const Case& c : {
           Case{"call id", call("Run-Command", "c1", {}, 5), std::nullopt, "tool:c1", "Run-Command", "terminal", 5},
           Case{"node key of the call", call("read_file", "", {}, 7), std::nullopt, "tool:call-7", "read_file", "read", 7},
           Case{"result alone: its key, name and sequence", bare, result("apply_patch", "", "ok", 9), "tool:result-9",
                "apply_patch", "edit", 9},
           Case{"result id", bare, result("x", "r1", "ok", 9), "tool:r1", "x", "x", 9},
           Case{"no name at all", keyless, std::nullopt, "tool::0", "tool", "tool", 0},
       }) {
    const timelineTool t = newTimelineTool(c.call, c.result ? &*c.result : nullptr);
    EXPECT_EQ(t.Key, c.key) << c.name;
    EXPECT_EQ(t.Name, c.toolName) << c.name;
    EXPECT_EQ(t.Family, c.family) << c.name;
    EXPECT_EQ(t.Sequence, c.sequence) << c.name;
  }
}

TEST(TimelineToolArgs, ObjectsAndTextsHoldingOne) {
  EXPECT_EQ(timelineToolArgs(node("tool_call", {{"args", base::json::Object{{"a", 1}}}})).members.value("a"), 1);
  // "[1]" is valid JSON but no object, so the lookup moves on to "arguments". The next check is
  // the contrast: "{}" is an object, and it ends the search although it is empty.
  EXPECT_EQ(timelineToolArgs(node("tool_call", {{"args", "[1]"}, {"arguments", R"({"b":"x"})"}})).members.text("b"),
            "x");
  EXPECT_EQ(timelineToolArgs(node("tool_call", {{"args", "{}"}, {"arguments", R"({"b":"x"})"}})).members.text("b"),
            std::nullopt)
      << "an empty object is the arguments";
  EXPECT_TRUE(timelineToolArgs(node("tool_call", {{"args", "not json"}})).members.empty());
  EXPECT_TRUE(timelineToolArgs(node("tool_call", {{"args", base::json::Value::array({1})}})).members.empty());
}

// Arguments in the content are read where they lie; a large text of them
// is parsed once for the same content.
TEST(TimelineToolArgs, AreReadInPlaceAndLargeTextsParsedOnce) {
  const protocol::Node call = node("tool_call", {{"args", base::json::Object{{"path", "/x"}}}});
  timelineArgs args;
  {
    // The copy dies at the end of this block while the arguments live on, so they must keep the
    // packed content alive themselves.
    const protocol::Node copy = call;
    args = timelineToolArgs(copy);
  }
  // Compares addresses, not text: equality means the node copy shares the original's packed
  // content and the arguments point into it.
  EXPECT_EQ(args.members.text("path")->data(), call.Content.object("args")->text("path")->data());

  const std::string big(100000, 'x');
  const protocol::Node sent = node("tool_call", {{"arguments", R"({"content":")" + big + R"("})"}});
  // Differs from the text above by one trailing character, so a remembered parse must not be
  // handed out for content that is merely similar.
  const protocol::Node other = node("tool_call", {{"arguments", R"({"content":")" + big + R"(y"})"}});
  const timelineArgs first = timelineToolArgs(sent);
  // The same address from a fresh copy of the node shows that the earlier parse was given back
  // instead of a second one being made.
  EXPECT_EQ(timelineToolArgs(protocol::Node(sent)).members.text("content")->data(),
            first.members.text("content")->data());
  const timelineArgs changed = timelineToolArgs(other);
  EXPECT_EQ(changed.members.text("content"), big + "y");
  // Parsing the other text replaced the remembered one, yet the first arguments still read
  // correctly because they hold their own block.
  EXPECT_EQ(first.members.text("content"), big);
}

TEST(TimelineToolFamily, GroupFamilies) {
  // Trimming, lower-casing and "-" made "_" come before the lookup: " Write-File " becomes
  // "write_file", which is known as "write", whereas "my_tool" is unlisted and stays its own
  // family.
  EXPECT_EQ(timelineToolFamily(" Write-File "), "write");
  EXPECT_EQ(timelineToolFamily("my-tool"), "my_tool");
  EXPECT_EQ(timelineToolFamily("  "), "tool");
  EXPECT_EQ(timelineToolGroupFamily("terminal"), "explore");
  EXPECT_EQ(timelineToolGroupFamily("search"), "research");
  EXPECT_EQ(timelineToolGroupFamily("edit"), "edit");
}

TEST(FilterCompactTimelineNodes, Turns) {
  struct Case {
    std::string name;
    std::vector<protocol::Node> nodes;
    std::vector<std::string> kept;  // node ids
  };
  // A non-blank user message opens a turn, and thinking is kept only in turns without user-facing
  // content. In the second case the thinking at 1 stays because the message at 3 starts the next
  // turn, while the reply at 2 in the third case falls in the same turn and hides it. Tool calls
  // and completions are dropped either way.
  for (const Case& c : {
           Case{"a user message hides the turn's thinking",
                {message("perception", "q", 1), message("thinking", "t", 2), call("bash", "1", {}, 3),
                 commandDone("x", 4)},
                {"msg-1"}},
           Case{"thinking shows while the turn has nothing user-facing",
                {message("thinking", "t", 1), call("bash", "1", {}, 2), message("perception", "q", 3),
                 message("transmission", "a", 4)},
                {"msg-1", "msg-3", "msg-4"}},
           Case{"a reply before the next user message hides thinking",
                {message("thinking", "t", 1), message("transmission", "a", 2)}, {"msg-2"}},
           Case{"blank replies are not user-facing",
                {node("perception", {}, 1), message("thinking", "t", 2)}, {"msg-2"}},
           Case{"a blank summary counts", {message("thinking", "t", 1), node("summary", {}, 2, "s")}, {"s"}},
       }) {
    std::vector<std::string> ids;
    for (const auto& n : filterCompactTimelineNodes(c.nodes)) ids.push_back(n.ID);
    EXPECT_EQ(ids, c.kept) << c.name;
  }
}

TEST(ChainHasRunningTool, Cases) {
  struct Case {
    std::string name;
    std::vector<protocol::Node> nodes;
    bool running;
  };
  // A hidden result still answers the call whose id it carries, but a hidden call left open does
  // not count as running. Without ids, two calls against one result leave one open.
  for (const Case& c : {
           Case{"nothing", {}, false},
           Case{"call without result", {call("bash", "1")}, true},
           Case{"answered", {call("bash", "1"), result("bash", "1")}, false},
           Case{"answered by a hidden result", {call("bash", "1"), result("send_message", "1")}, false},
           Case{"other answered", {call("bash", "1"), result("bash", "2")}, true},
           Case{"only the hidden call is open", {call("send_message", "1")}, false},
           Case{"two id-less calls, one id-less result", {call("a"), call("b"), result("a")}, true},
           Case{"id-less balanced", {call("a"), result("a")}, false},
       }) {
    EXPECT_EQ(chainHasRunningTool(c.nodes), c.running) << c.name;
  }
}

TEST(HiddenTimelineNode, HiddenToolsAndTheirResults) {
  EXPECT_TRUE(hiddenTimelineNode(call(" Set-Idle-Mode ")));
  EXPECT_TRUE(hiddenTimelineNode(node("tool_call", {{"name", "idle_mode"}})));
  EXPECT_TRUE(hiddenTimelineNode(result("send_message")));
  // The same tool as the line before, now with a failed result, which has to stay visible.
  EXPECT_FALSE(hiddenTimelineNode(result("send_message", "", "x", 0, true)));
  EXPECT_FALSE(hiddenTimelineNode(call("read_file")));
  // The tool name alone is not enough: a message node that carries it is still shown.
  EXPECT_FALSE(hiddenTimelineNode(node("transmission", {{"tool_name", "send_message"}})));
}

TEST(TimelineCallID, FromContentThenMetadata) {
  auto withMeta = node("tool_call", {});
  withMeta.Metadata.set("call_id", " m ");
  auto numericMeta = node("tool_call", {});
  // A number in the metadata is not read as text, so the call id comes out empty instead of "5".
  numericMeta.Metadata.set("call_id", 5);
  EXPECT_EQ(timelineCallID(node("tool_call", {{"call_id", " a "}, {"tool_call_id", "b"}})), "a");
  // A blank "call_id" counts as absent and lets "tool_call_id" supply the value.
  EXPECT_EQ(timelineCallID(node("tool_call", {{"call_id", "  "}, {"tool_call_id", "b"}})), "b");
  EXPECT_EQ(timelineCallID(withMeta), "m");
  EXPECT_EQ(timelineCallID(numericMeta), "");
}

TEST(IsCommandCompleteSystemNode, Events) {
  // The event may stand under "event" or "event_type", and its case is ignored.
  EXPECT_TRUE(isCommandCompleteSystemNode(node("system", {{"event", "Terminal_Complete"}})));
  EXPECT_TRUE(isCommandCompleteSystemNode(node("system", {{"event_type", "terminal_command_complete"}})));
  EXPECT_FALSE(isCommandCompleteSystemNode(node("system", {{"event_type", "chain.closed"}})));
  // Has a completion event but the wrong node type, so it must not join a tool group as a
  // completion.
  EXPECT_FALSE(isCommandCompleteSystemNode(node("transmission", {{"event_type", "command_complete"}})));
}

}  // namespace
}  // namespace ozmira::tui
