/*
 * Checks the order orderedChains gives to small hand-made trees and one very deep one. The chain
 * helper builds a record from ids and an optional time, and ids turns the returned positions back
 * into chain ids, so most expectations read as a list of names. The cases cover sibling order,
 * parents outside the session, duplicate ids, cycles and missing times.
 */
#include "tui/kit/chain_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ozmira::tui {
namespace {

// An empty parent and a null created leave their optional fields unset, which differs from storing
// an empty id or a zero time.
protocol::Chain chain(std::string id, std::string parent = "", const char* created = nullptr,
                      std::string session = "s") {
  protocol::Chain c;
  c.ID = std::move(id);
  if (!parent.empty()) c.ParentChainID = std::move(parent);
  if (created) c.CreatedAt = base::parseRFC3339(created).value();
  c.SessionID = std::move(session);
  return c;
}

using Ids = std::vector<std::string>;

// The ids of orderedChains, in its order.
Ids ids(const std::vector<protocol::Chain>& chains, std::string_view session) {
  Ids out;
  for (size_t at : orderedChains(chains, session)) out.push_back(chains[at].ID);
  return out;
}

TEST(OrderedChains, RootsByTimeChildrenAfterTheirParent) {
  const std::vector<protocol::Chain> chains = {
      chain("A", "", "2024-01-02T00:00:00Z"),
      chain("C", "A", "2024-01-03T00:00:00Z"),
      chain("B", "", "2024-01-01T00:00:00Z"),
  };
  // B is the earlier root although it is listed last, and C follows its parent A.
  EXPECT_EQ(ids(chains, "s"), (Ids{"B", "A", "C"}));
}

TEST(OrderedChains, DepthFirstPreOrder) {
  const std::vector<protocol::Chain> chains = {
      chain("r", "", "2024-01-01T00:00:00Z"),  chain("c2", "r", "2024-01-03T00:00:00Z"),
      chain("c1", "r", "2024-01-02T00:00:00Z"), chain("g1", "c1", "2024-01-04T00:00:00Z"),
      chain("r2", "", "2024-01-05T00:00:00Z"),
  };
  // g1 is later than c2 but comes first, because c1's whole subtree is finished before its sibling
  // starts.
  EXPECT_EQ(ids(chains, "s"), (Ids{"r", "c1", "g1", "c2", "r2"}));
}

TEST(OrderedChains, ForeignOrUnknownParentMakesARoot) {
  const std::vector<protocol::Chain> chains = {
      chain("x", "other-session-chain", "2024-01-02T00:00:00Z"),
      chain("other-session-chain", "", "2024-01-01T00:00:00Z", "t"),
      chain("y", "missing", "2024-01-01T00:00:00Z"),
  };
  // The parent of x is in the input but belongs to session "t", so x is a root here just like y,
  // whose parent does not exist; y then leads by its earlier time.
  EXPECT_EQ(ids(chains, "s"), (Ids{"y", "x"}));
  EXPECT_EQ(ids(chains, "t"), (Ids{"other-session-chain"}));
}

TEST(OrderedChains, WithoutTimesByID) {
  // Byte order puts upper case first, hence B before a.
  EXPECT_EQ(ids({chain("b"), chain("a"), chain("B")}, "s"), (Ids{"B", "a", "b"}));
  // Equal times fall back to the id as well.
  EXPECT_EQ(ids({chain("n", "", "2024-01-01T00:00:00Z"), chain("m", "", "2024-01-01T00:00:00Z")}, "s"),
            (Ids{"m", "n"}));
}

TEST(OrderedChains, LaterDuplicateReplacesEarlier) {
  protocol::Chain first = chain("a"), second = chain("a");
  first.Status = "old";
  second.Status = "new";
  // Both records have the same id, so the position is compared: 1 shows that the second one was
  // kept.
  EXPECT_EQ(orderedChains({first, second}, "s"), std::vector<size_t>{1});
}

TEST(OrderedChains, CyclesAreLeftOut) {
  const std::vector<protocol::Chain> chains = {chain("a", "b"), chain("b", "a"), chain("self", "self"),
                                               chain("root"), chain("child", "root")};
  // a and b name each other and self names itself, so none of them is a root, and the walk only
  // reaches what hangs below a root.
  EXPECT_EQ(ids(chains, "s"), (Ids{"root", "child"}));
}

TEST(OrderedChains, MixedTimesGiveAFixedOrder) {
  // Only some chains carry a time: the pairwise rule is not transitive, yet
  // the result is complete and the same for any input order.
  std::vector<protocol::Chain> chains = {chain("z", "", "2024-01-01T00:00:00Z"), chain("m"),
                                         chain("a", "", "2024-01-02T00:00:00Z")};
  // The chains are collected in a map keyed by id, so they reach the sort as a, m, z whatever the
  // input order. Against m only ids count, so z stays behind it and the result is a, m, z,
  // although z is earlier than a.
  const Ids first = ids(chains, "s");
  EXPECT_EQ(first.size(), 3u);
  std::reverse(chains.begin(), chains.end());
  EXPECT_EQ(ids(chains, "s"), first);
}

TEST(OrderedChains, DeepTree) {
  std::vector<protocol::Chain> chains = {chain("0")};
  // Each chain is the child of the one before, giving a single branch 20000 deep that a recursive
  // walk might not survive.
  for (int i = 1; i < 20000; ++i) chains.push_back(chain(std::to_string(i), std::to_string(i - 1)));
  const auto ordered = orderedChains(chains, "s");
  ASSERT_EQ(ordered.size(), 20000u);
  // The deepest chain comes last, as every parent precedes its child.
  EXPECT_EQ(chains[ordered.back()].ID, "19999");
}

// A session that no chain carries gives an empty result.
TEST(OrderedChains, Empty) { EXPECT_TRUE(orderedChains({chain("a")}, "none").empty()); }

}  // namespace
}  // namespace ozmira::tui
