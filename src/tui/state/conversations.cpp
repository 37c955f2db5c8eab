/*
 * Answers the views' questions about sessions and chains by turning the index's positions into
 * records of the model's own lists. Lookups in the model go through indexOf, so a changed list is
 * indexed again before a position is used.
 */
#include "tui/state/conversations.h"

#include <algorithm>

#include "tui/kit/labels.h"

namespace ozmira::tui {
namespace {

// The index, brought up to date with the lists first.
conversationIndex& indexOf(const Model& m) {
  m.conversations.refresh(m.sessions, m.chains);
  return m.conversations;
}

}  // namespace

chainList::chainList(const std::vector<protocol::Chain>& chains, std::shared_ptr<const chainPicks> picks)
    : chains_(&chains), picks_(std::move(picks)) {}

const protocol::Chain* chainList::find(std::string_view id) const {
  const auto idOf = [&](size_t i) -> std::string_view { return (*this)[i].ID; };
  // byID holds indexes into positions, not into the chain list, so each id is reached through
  // operator[].
  const auto it = std::lower_bound(picks_->byID.begin(), picks_->byID.end(), id,
                                   [&](size_t i, std::string_view key) { return idOf(i) < key; });
  if (it == picks_->byID.end() || idOf(*it) != id) return nullptr;
  return &(*this)[*it];
}

const protocol::Chain* chainWithID(const Model& m, std::string_view id) {
  const auto at = indexOf(m).chainAt(m.chains, id);
  return at ? &m.chains[*at] : nullptr;
}

const protocol::Session* rootSessionOf(const Model& m, const protocol::Chain& chain) {
  const auto at = indexOf(m).rootSessionAt(m.sessions, chain);
  return at ? &m.sessions[*at] : nullptr;
}

std::string chainLabel(const Model& m, const protocol::Chain& chain) {
  return chainLabel(rootSessionOf(m, chain), chain);
}

chainList currentSessionChains(const Model& m) {
  // An empty list still needs a picks object, because size and empty dereference it.
  if (!m.session) return {m.chains, std::make_shared<const chainPicks>()};
  return {m.chains, indexOf(m).sessionTree(m.chains, m.session->ID)};
}

chainList resumeRootChoices(const Model& m) { return {m.chains, indexOf(m).recentRoots()}; }

}  // namespace ozmira::tui
