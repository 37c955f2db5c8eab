#pragma once

// Lookups over the runtime's sessions and chains for what is drawn on every
// frame: the chain of an id, the session whose root a chain is, the list of
// recent sessions and a session's chain tree. Built again from the two
// lists whenever their revisions show a change, so nothing has to keep it
// up to date by hand. It holds positions in the lists, never pointers, so
// a copy of it is right for a copy of the lists.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "protocol/records.h"
#include "tui/state/revisioned_list.h"

namespace ozmira::tui {

// Chains picked out of a chain list, in order, by their positions in it.
struct chainPicks {
  std::vector<size_t> positions;
  // Indexes into positions, ordered by the chain's id and then by index.
  std::vector<size_t> byID;
};

class conversationIndex {
 public:
  // Builds the index again when either list changed since the last call.
  void refresh(const revisionedList<protocol::Session>& sessions, const revisionedList<protocol::Chain>& chains);

  // The position of the first chain with this id.
  std::optional<size_t> chainAt(const std::vector<protocol::Chain>& chains, std::string_view id) const;
  // The position of the first session whose root chain this is: same
  // session id, and the chain's id as its chain id.
  std::optional<size_t> rootSessionAt(const std::vector<protocol::Session>& sessions,
                                      const protocol::Chain& chain) const;
  // The chains with a session id, not main, that are a root chain of a
  // session, in list order.
  const std::shared_ptr<const chainPicks>& recentRoots() const { return recentRoots_; }
  // orderedChains of the session; the tree last asked for is kept.
  std::shared_ptr<const chainPicks> sessionTree(const std::vector<protocol::Chain>& chains,
                                                std::string_view sessionID);

 private:
  std::optional<std::pair<uint64_t, uint64_t>> revisions_;  // of the sessions and the chains
  std::vector<size_t> sessionsByID_;                          // positions by id, then position
  std::vector<size_t> chainsByID_;
  std::shared_ptr<const chainPicks> recentRoots_ = std::make_shared<const chainPicks>();
  std::string treeSession_;
  std::shared_ptr<const chainPicks> tree_;
};

}  // namespace ozmira::tui
