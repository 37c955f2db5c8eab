#include "tui/state/node_list.h"

#include <algorithm>
#include <random>

#include <gtest/gtest.h>

namespace ozmira::tui {
namespace {

using protocol::Node;

Node node(std::string id, int64_t sequence, std::string text = "", std::string type = "transmission") {
  Node n;
  n.ID = std::move(id);
  n.ChainID = "c";
  n.Sequence = sequence;
  n.NodeType = std::move(type);
  if (!text.empty()) n.Content.set("text", text);
  return n;
}

std::vector<std::string> keys(const nodeList& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(n.ID + "@" + std::to_string(n.Sequence));
  return out;
}

// The store as first described: a scan for the first same node, a merge or
// an append at the end, and a stable sort after every node.
struct referenceStore {
  std::vector<Node> nodes;

  void append(const Node& incoming) {
    auto same = std::find_if(nodes.begin(), nodes.end(), [&](const Node& n) {
      return (!incoming.ID.empty() && n.ID == incoming.ID) || (incoming.Sequence != 0 && n.Sequence == incoming.Sequence);
    });
    if (same != nodes.end()) {
      *same = mergeNode(*same, incoming);
    } else {
      nodes.push_back(incoming);
    }
    std::stable_sort(nodes.begin(), nodes.end(), nodeOrderLess);
  }
};

TEST(NodeList, OrderIsSequenceThenIdAndArrivalForFullTies) {
  struct Case {
    const char* name;
    std::vector<Node> in;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"by sequence", {node("c", 3), node("a", 1), node("b", 2)}, {"a@1", "b@2", "c@3"}},
      {"negative first", {node("a", 1), node("b", -4)}, {"b@-4", "a@1"}},
      {"ties by id as bytes", {node("b", 0), node("B", 0), node("a", 0)}, {"B@0", "a@0", "b@0"}},
  };
  for (const auto& c : cases) {
    nodeList list;
    for (const auto& n : c.in) list.appendNode(n);
    EXPECT_EQ(keys(list), c.want) << c.name;
  }

  // Empty id and sequence 0 never match: both stay, in arrival order.
  nodeList list;
  list.appendNode(node("", 0, "first"));
  list.appendNode(node("", 0, "second"));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Content.value("text"), "first");
  EXPECT_EQ(list[1].Content.value("text"), "second");
}

TEST(NodeList, IdentityIsTheIdOrTheSequence) {
  struct Case {
    const char* name;
    Node incoming;
    size_t size;
    std::vector<std::string> want;
  };
  // Stored: a@1, b@2.
  const std::vector<Case> cases = {
      {"same id, new sequence: moved", node("a", 5), 2, {"b@2", "a@5"}},
      {"same sequence, new id: id replaced", node("z", 2), 2, {"a@1", "z@2"}},
      {"id and sequence of two nodes: the first wins", node("b", 1), 2, {"b@1", "b@2"}},
      {"same id, sequence 0 keeps it", node("b", 0), 2, {"a@1", "b@2"}},
      {"empty id, same sequence", node("", 1), 2, {"a@1", "b@2"}},
      {"new node", node("c", 3), 3, {"a@1", "b@2", "c@3"}},
      {"empty id and sequence 0", node("", 0), 3, {"@0", "a@1", "b@2"}},
  };
  for (const auto& c : cases) {
    nodeList list{node("a", 1), node("b", 2)};
    list.appendNode(c.incoming);
    EXPECT_EQ(list.size(), c.size) << c.name;
    EXPECT_EQ(keys(list), c.want) << c.name;
  }
}

TEST(NodeList, MergeRules) {
  Node stored = node("a", 4, "stored text", "thinking");
  stored.Role = "assistant";
  stored.CreatedAt = "2024-01-01T00:00:00Z";
  stored.Metadata.set("call_id", "m");
  stored.Seq = 9;
  stored.ImportanceScore = 0.5;
  stored.IsCompressed = true;
  stored.CompressedBy = "summary-1";

  struct Case {
    const char* name;
    Node incoming;
    Node want;
  };
  std::vector<Case> cases;
  {
    Node in;  // everything empty but the id
    in.ID = "a";
    Node want = stored;
    want.Seq = 0;
    want.ImportanceScore = 0;
    want.IsCompressed = false;
    want.CompressedBy = "";
    cases.push_back({"empty fields keep the stored ones; seq, score and compression follow", in, want});
  }
  {
    Node in = node("a", 4, "new text", "transmission");
    in.Role = "user";
    in.CreatedAt = "later";
    in.Content.set("extra", true);
    Node want = in;
    want.Metadata = stored.Metadata;
    cases.push_back({"non-empty fields replace; content taken whole", in, want});
  }
  {
    Node in;
    in.ID = "a";
    in.Metadata.set("other", 1);
    Node want = stored;
    want.Metadata = in.Metadata;  // not merged key by key
    want.Seq = 0;
    want.ImportanceScore = 0;
    want.IsCompressed = false;
    want.CompressedBy = "";
    cases.push_back({"metadata taken whole", in, want});
  }
  for (const auto& c : cases) EXPECT_EQ(mergeNode(stored, c.incoming), c.want) << c.name;

  // Both objects empty: the incoming (empty) one.
  Node bare = node("b", 1);
  EXPECT_TRUE(mergeNode(bare, node("b", 1)).Content.empty());
}

TEST(NodeList, TracksToolCallsAndTheLargestSequence) {
  Node call = node("t", 3, "", "tool_call");
  call.Content.set("call_id", "k1");
  nodeList list;
  EXPECT_EQ(list.maxSequence(), 0);
  list.appendNode(node("neg", -2));
  EXPECT_EQ(list.maxSequence(), 0);
  list.appendNode(call);
  EXPECT_TRUE(list.containsToolCall("k1"));
  EXPECT_EQ(list.maxSequence(), 3);

  // The call merged into another type is no call any more.
  Node retyped;
  retyped.ID = "t";
  retyped.NodeType = "tool_result";
  list.appendNode(retyped);
  EXPECT_FALSE(list.containsToolCall("k1"));
}

TEST(NodeList, StampsChangeOnlyWhereANodeWasPutIn) {
  nodeList list{node("a", 1), node("b", 2), node("c", 3)};
  const auto before = list.stamps();
  list.appendNode(node("b", 2, "again"));
  const auto after = list.stamps();
  EXPECT_EQ(after[0], before[0]);
  EXPECT_NE(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]);
  list.mergeNodes({node("z", -1)});
  EXPECT_EQ(std::vector<uint64_t>(list.stamps().begin() + 1, list.stamps().end()), after);
}

TEST(NodeList, MatchesTheReferenceStoreForAnyArrivals) {
  // Few ids and sequences, so that nodes collide in every way.
  std::mt19937 random(17);
  auto some = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto randomNode = [&] {
    Node n = node(some(4) == 0 ? "" : std::string(1, static_cast<char>('a' + some(6))), some(5) == 0 ? 0 : some(9) - 1,
                  some(2) ? "t" + std::to_string(some(100)) : "", some(3) == 0 ? "tool_call" : "transmission");
    if (some(2)) n.Content.set("call_id", std::to_string(some(3)));
    return n;
  };
  for (int round = 0; round < 400; ++round) {
    nodeList list;
    referenceStore reference;
    for (int step = 0; step < 12; ++step) {
      if (some(3) == 0) {
        std::vector<Node> page;
        for (int i = some(6); i > 0; --i) page.push_back(randomNode());
        list.mergeNodes(page);
        for (const auto& n : page) reference.append(n);
      } else {
        Node n = randomNode();
        list.appendNode(n);
        reference.append(n);
      }
      ASSERT_EQ(list.list(), reference.nodes) << "round " << round << " step " << step;
      ASSERT_EQ(list.stamps().size(), list.size());
      for (const auto& n : reference.nodes) {
        if (n.NodeType != "tool_call" || !n.Content.contains("call_id")) continue;
        ASSERT_TRUE(list.containsToolCall(n.Content.value("call_id").get<std::string>()));
      }
    }
  }
}

TEST(NodeList, APageOfOlderNodesGoesInFront) {
  nodeList list;
  for (int i = 501; i <= 1000; ++i) list.appendNode(node("n" + std::to_string(i), i));
  std::vector<Node> page;
  for (int i = 1; i <= 500; ++i) page.push_back(node("n" + std::to_string(i), i));
  page.push_back(node("n600", 600, "again"));  // a stored node in the page
  list.mergeNodes(page);
  ASSERT_EQ(list.size(), 1000u);
  for (size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i].Sequence, static_cast<int64_t>(i) + 1);
  EXPECT_EQ(list[599].Content.value("text"), "again");
}

}  // namespace
}  // namespace ozmira::tui
