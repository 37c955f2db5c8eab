/*
 * Checks how pushed nodes change the Model and when they call for a reload. Nodes are wrapped as
 * runtime events and then either put to eventHistoryReconcileChain, which leaves the store alone,
 * or applied through handleEvent; the smaller helpers are called directly. The table-driven tests
 * share one Model across their rows, so a row either resets the state it depends on or builds on
 * the rows before it.
 */
#include "tui/shell/node_store.h"

#include <gtest/gtest.h>

#include "term/msg.h"
#include "tui/state/model_test_support.h"
#include "tui/state/node_test_support.h"

namespace ozmira::tui {
namespace {

using testing_node::node;

class NodeStoreTest : public ::testing::Test {
 protected:
  // Declared before the Model, which is constructed with this peer's transport.
  testing_model::PeerSocket peer;
  Model m = testing_model::newModel(peer.transport());

  void SetUp() override {
    m.Update(term::WindowSizeMsg{100, 30});
    protocol::Chain c;
    // The one listed chain; nodes of "new" or "other" therefore belong to unknown chains.
    c.ID = "c";
    m.chains = {c};
  }

  // Asks about the node without storing it, so the answer rests on what the test stored
  // beforehand.
  std::string reconcileFor(const protocol::Node& n) {
    auto event = testing_node::appended(n, peer.transport()).Data;
    EXPECT_TRUE(event);
    return event ? eventHistoryReconcileChain(m, *event) : "";
  }
  // Stores the node as a pushed event and returns whether the chain list should be reloaded.
  bool apply(const protocol::Node& n) {
    auto event = testing_node::appended(n, peer.transport()).Data;
    EXPECT_TRUE(event);
    return event && handleEvent(m, std::move(*event));
  }
};

// An empty call id leaves the field out altogether, which is how the result without an id is made.
// Node ids combine type and sequence, such as "tool_call1".
protocol::Node toolNode(const std::string& type, int64_t sequence, const std::string& callID) {
  base::json::Object content{{"tool_name", "bash"}};
  if (!callID.empty()) content["call_id"] = callID;
  return node("c", type + std::to_string(sequence), sequence, type, content);
}

TEST_F(NodeStoreTest, GapsAndOrphanResultsAskForAReload) {
  struct Case {
    const char* name;
    std::vector<protocol::Node> stored;
    protocol::Node incoming;
    std::string want;
  };
  // The gap rows turn on the stored largest of 10: 11 follows it and 12 skips one. The orphan rows
  // use adjacent sequences or an empty store, so only the missing call can ask for the reload. In
  // the last row the call is stored, and the jump from 1 to 5 alone is the reason.
  const std::vector<Case> cases = {
      {"next sequence", {node("c", "a", 10)}, node("c", "b", 11), ""},
      {"one missing", {node("c", "a", 10)}, node("c", "b", 12), "c"},
      {"an older node", {node("c", "a", 10)}, node("c", "b", 3), ""},
      {"nothing stored: no gap", {}, node("c", "b", 40), ""},
      {"result of a stored call", {toolNode("tool_call", 1, "k")}, toolNode("tool_result", 2, "k"), ""},
      {"result without a call id", {node("c", "a", 1)}, toolNode("tool_result", 2, ""), ""},
      {"result of a missing call", {node("c", "a", 1)}, toolNode("tool_result", 2, "k"), "c"},
      {"result of a call in another chain", {}, toolNode("tool_result", 1, "k"), "c"},
      {"an orphan with a gap", {toolNode("tool_call", 1, "k")}, toolNode("tool_result", 5, "k"), "c"},
  };
  for (const auto& c : cases) {
    // The rows reuse the same chain, so nodes left from one would change the stored largest of the
    // next.
    m.nodes.clear();
    for (const auto& n : c.stored) m.nodes["c"].appendNode(n);
    EXPECT_EQ(reconcileFor(c.incoming), c.want) << c.name;
  }
}

TEST_F(NodeStoreTest, WorkingMarksFollowTheNodeTypes) {
  struct Case {
    const char* type;
    base::json::Object content;
    bool before;
    bool after;
  };
  // Each row starts from the opposite mark when a change is expected, and from a set mark when the
  // node should leave it alone. The system rows cover both content keys, mixed case, and texts
  // that have only one of the two required parts.
  const std::vector<Case> cases = {
      {"perception", {}, false, true},
      {"thinking", {}, false, true},
      {"tool_call", {}, false, true},
      {"tool_result", {}, false, true},
      {"transmission", {}, true, false},
      {"summary", {}, true, true},
      {"system", {{"event_type", "Chain closed"}}, true, false},
      {"system", {{"event", "chain_cancelled"}}, true, false},
      {"system", {{"event_type", "chain spawned"}}, true, true},
      {"system", {{"event_type", "tool failed"}}, true, true},
      {"Transmission", {}, true, true},
  };
  for (const auto& c : cases) {
    if (c.before) {
      m.working["c"] = true;
    } else {
      m.working.erase("c");
    }
    updateWorkingFromNode(m, node("c", "x", 1, c.type, c.content));
    // The contains test comes first so that reading the mark does not insert an entry for a
    // deleted one.
    EXPECT_EQ(m.working.contains("c") && m.working["c"], c.after) << c.type;
  }
}

TEST_F(NodeStoreTest, ArrivalsAreCountedOnlyForShownNodesOfOtherChains) {
  struct Case {
    const char* name;
    protocol::Node n;
    int64_t unread;
  };
  // The expected numbers are running totals, so the order matters: the message makes 1, the next
  // three add nothing, and the bash call makes 2.
  const std::vector<Case> cases = {
      {"a message", node("other", "a", 1), 1},
      {"a summary", node("other", "b", 2, "summary", {{"summary", "all of it"}}), 1},
      {"a blank message", node("other", "c", 3, "transmission", {}), 1},
      {"a hidden tool call", node("other", "d", 4, "tool_call", {{"tool_name", "send-message"}}), 1},
      {"a tool call", node("other", "e", 5, "tool_call", {{"tool_name", "bash"}}), 2},
  };
  for (const auto& c : cases) {
    apply(c.n);
    EXPECT_EQ(m.unread["other"], c.unread) << c.name;
  }
  // Stored whatever they show.
  EXPECT_EQ(m.nodes["other"].size(), 5u);
}

TEST_F(NodeStoreTest, TheChainInViewCountsOnlyWhileNotFollowed) {
  // With the chain in view and its tail followed, the new node appears in the viewport at once and
  // no unread entry is created.
  m.chainID = "c";
  apply(node("c", "a", 1));
  EXPECT_FALSE(m.unread.contains("c"));
  EXPECT_NE(m.viewport.view().find("some text"), std::string::npos);

  // Once the tail is not followed, the same kind of node is counted and announced in the status
  // line instead.
  m.followTail = false;
  apply(node("c", "b", 2));
  EXPECT_EQ(m.unread["c"], 1);
  EXPECT_EQ(m.status, "1 new update(s) · Ctrl+End to follow");
}

TEST_F(NodeStoreTest, UnknownChainsAndTopologyChangesReloadTheChainList) {
  // The fixture lists chain "c", so an ordinary node of it needs no reload; the next one, of
  // "new", does.
  EXPECT_FALSE(apply(node("c", "a", 1)));
  EXPECT_TRUE(apply(node("new", "b", 1)));
  EXPECT_EQ(m.nodes["new"].size(), 1u);  // stored all the same

  const std::string status = m.status;
  // The closing test is case-insensitive, the topology test is not.
  m.working["c"] = true;
  EXPECT_FALSE(apply(node("c", "s1", 2, "system", {{"event_type", "Chain closed"}})));
  EXPECT_FALSE(m.working.contains("c"));
  EXPECT_EQ(m.status, status);

  // Set again because the closing event above deleted it; "spawned" is no closing word, so this
  // mark must survive.
  m.working["c"] = true;
  EXPECT_TRUE(apply(node("c", "s2", 3, "system", {{"event_type", "chain spawned"}})));
  EXPECT_TRUE(m.working["c"]);
  EXPECT_EQ(m.status, "Chain topology changed · refreshing");
}

TEST_F(NodeStoreTest, SessionsAreReplacedInPlaceOrAppended) {
  protocol::Session a, b;
  a.ID = "a";
  b.ID = "b";
  m.sessions = {a, b};
  // Same id with another title, so a replacement can be told from an append by both the title and
  // the final size of 3.
  protocol::Session renamed = a;
  renamed.Title = "renamed";
  upsertSession(m, renamed);
  protocol::Session fresh;
  fresh.ID = "z";
  upsertSession(m, fresh);
  ASSERT_EQ(m.sessions.size(), 3u);
  EXPECT_EQ(m.sessions[0].Title, "renamed");
  EXPECT_EQ(m.sessions[1].ID, "b");
  EXPECT_EQ(m.sessions[2].ID, "z");
}

TEST_F(NodeStoreTest, OneReloadPerChainIsInFlight) {
  // The padded id is trimmed, which the flag under plain "c" confirms.
  EXPECT_EQ(beginHistoryReconcile(m, " c ").label(), "loadHistory");
  EXPECT_TRUE(m.historySyncing["c"]);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(beginHistoryReconcile(m, "c"));
  EXPECT_TRUE(m.historyDirty["c"]);
  EXPECT_FALSE(beginHistoryReconcile(m, "  "));
  m.transport.reset();
  // Chain "other" has no reload in flight, so only the missing transport can explain the empty
  // command.
  EXPECT_FALSE(beginHistoryReconcile(m, "other"));
}

TEST_F(NodeStoreTest, HistoryBoundsFollowTheStoredList) {
  recordHistoryBounds(m, "c", false);
  EXPECT_FALSE(m.historyOldest.contains("c"));
  // Given newest first on purpose: the bound of 4 shows that the list puts its nodes in order,
  // which front() relies on.
  m.nodes["c"] = {node("c", "b", 7), node("c", "a", 4)};
  recordHistoryBounds(m, "c", true);
  EXPECT_EQ(m.historyOldest["c"], 4);
  EXPECT_TRUE(m.historyComplete["c"]);
}

}  // namespace
}  // namespace ozmira::tui
