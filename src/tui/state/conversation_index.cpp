/*
 * Keeps positions into the session and chain lists sorted by id, so that finding a record is a
 * binary search instead of a scan. A caller runs refresh first and then hands the same lists to
 * the lookups, which trust the stored positions to fit them. The picked lists are shared and
 * immutable: a rebuild or a request for another session replaces them, and whoever holds an older
 * one keeps it unchanged.
 */
#include "tui/state/conversation_index.h"

#include <algorithm>
#include <numeric>

#include "tui/kit/chain_order.h"

namespace ozmira::tui {
namespace {

// Orders positions (or indexes) by the id of the record they lead to; ids
// are compared with a plain key on either side.
template <class IdOf>
struct byIDOrder {
  IdOf idOf;
  bool operator()(size_t a, size_t b) const { return idOf(a) < idOf(b); }
  bool operator()(size_t a, std::string_view id) const { return idOf(a) < id; }
  bool operator()(std::string_view id, size_t b) const { return id < idOf(b); }
};
template <class IdOf>
byIDOrder(IdOf) -> byIDOrder<IdOf>;

// 0 .. n-1 ordered by id, equal ids in their order.
template <class IdOf>
std::vector<size_t> sortedByID(size_t n, IdOf idOf) {
  // Ids b, a, a give 1, 2, 0: the stable sort keeps equal ids in list order, which lets a search
  // land on the first duplicate.
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), byIDOrder{idOf});
  return order;
}

std::shared_ptr<const chainPicks> picksOf(const std::vector<protocol::Chain>& chains, std::vector<size_t> positions) {
  auto picks = std::make_shared<chainPicks>();
  // Sorted before the move below, since the lambda still reads positions.
  picks->byID = sortedByID(positions.size(), [&](size_t i) -> std::string_view { return chains[positions[i]].ID; });
  picks->positions = std::move(positions);
  return picks;
}

}  // namespace

void conversationIndex::refresh(const revisionedList<protocol::Session>& sessionList,
                                const revisionedList<protocol::Chain>& chainList) {
  const std::pair revisions{sessionList.revision(), chainList.revision()};
  // revisions_ starts without a value, so the first call builds the index even for two empty
  // lists.
  if (revisions_ == revisions) return;
  revisions_ = revisions;
  const std::vector<protocol::Session>& sessions = sessionList;
  const std::vector<protocol::Chain>& chains = chainList;

  // Must be filled before the loop below, where rootSessionAt searches it.
  sessionsByID_ = sortedByID(sessions.size(), [&](size_t at) -> std::string_view { return sessions[at].ID; });
  chainsByID_ = sortedByID(chains.size(), [&](size_t at) -> std::string_view { return chains[at].ID; });
  std::vector<size_t> recent;
  for (size_t at = 0; at < chains.size(); ++at) {
    const protocol::Chain& chain = chains[at];
    if (!chain.SessionID.empty() && !chain.IsMain && rootSessionAt(sessions, chain)) recent.push_back(at);
  }
  recentRoots_ = picksOf(chains, std::move(recent));
  // The kept tree holds positions in the old chain list, so it goes too, and sessionTree makes it
  // again when asked.
  treeSession_.clear();
  tree_.reset();
}

std::optional<size_t> conversationIndex::chainAt(const std::vector<protocol::Chain>& chains,
                                                 std::string_view id) const {
  const auto order = byIDOrder{[&](size_t at) -> std::string_view { return chains[at].ID; }};
  const auto it = std::lower_bound(chainsByID_.begin(), chainsByID_.end(), id, order);
  if (it == chainsByID_.end() || chains[*it].ID != id) return std::nullopt;
  return *it;
}

std::optional<size_t> conversationIndex::rootSessionAt(const std::vector<protocol::Session>& sessions,
                                                       const protocol::Chain& chain) const {
  const auto order = byIDOrder{[&](size_t at) -> std::string_view { return sessions[at].ID; }};
  // Several sessions may share an id; the range holds them in list order, so the scan finds the
  // first whose chain id matches.
  const auto [first, last] =
      std::equal_range(sessionsByID_.begin(), sessionsByID_.end(), std::string_view(chain.SessionID), order);
  const auto it = std::find_if(first, last, [&](size_t at) { return sessions[at].ChainID == chain.ID; });
  if (it == last) return std::nullopt;
  return *it;
}

std::shared_ptr<const chainPicks> conversationIndex::sessionTree(const std::vector<protocol::Chain>& chains,
                                                                 std::string_view sessionID) {
  // The null test matters after refresh: treeSession_ is empty then and would equal an empty
  // sessionID.
  if (!tree_ || treeSession_ != sessionID) {
    treeSession_ = sessionID;
    tree_ = picksOf(chains, orderedChains(chains, sessionID));
  }
  return tree_;
}

}  // namespace ozmira::tui
