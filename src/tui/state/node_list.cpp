/*
 * Keeps a chain's nodes sorted while they arrive singly or in pages, merging repeats into what is
 * stored. Each arrival is first looked up by findSame; a match is merged and moved if its key
 * changed, anything else is inserted in order. The nodes and their stamps are parallel vectors
 * that must change together, and the id and call indexes must be updated around every change to a
 * node. A page takes a single merging pass when mergesInOnePass shows that the result equals
 * node-by-node insertion.
 */
#include "tui/state/node_list.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "tui/timeline/timeline_units.h"
#include "tui/timeline/timeline_values.h"

namespace ozmira::tui {
namespace {

// One counter serves all lists in the process, so a stamp is not repeated in another list either;
// the first one given is 1.
uint64_t nextStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

// Different ids may share a hash, so a sequence found through it counts only after firstWithKey
// has compared the id itself.
uint64_t idHash(std::string_view id) { return std::hash<std::string_view>{}(id); }

bool sameKey(const protocol::Node& a, const protocol::Node& b) { return a.Sequence == b.Sequence && a.ID == b.ID; }

// The sequence and id a merge of incoming into stored ends with.
bool mergeKeepsKey(const protocol::Node& stored, const protocol::Node& incoming) {
  // mergeNode keeps the stored value for a zero sequence or an empty id, so only a set, different
  // value changes the key: for stored (5, "a"), incoming (0, "a") keeps it and (7, "a") does not.
  return (incoming.Sequence == 0 || incoming.Sequence == stored.Sequence) &&
         (incoming.ID.empty() || incoming.ID == stored.ID);
}

}  // namespace

protocol::Node mergeNode(const protocol::Node& stored, const protocol::Node& incoming) {
  protocol::Node out = incoming;
  if (out.ID.empty()) out.ID = stored.ID;
  if (out.CreatedAt.empty()) out.CreatedAt = stored.CreatedAt;
  for (auto field : {&protocol::Node::ChainID, &protocol::Node::NodeType, &protocol::Node::Role}) {
    if ((out.*field).empty()) out.*field = stored.*field;
  }
  if (out.Sequence == 0) out.Sequence = stored.Sequence;
  if (out.Content.empty()) out.Content = stored.Content;
  if (out.Metadata.empty()) out.Metadata = stored.Metadata;
  return out;
}

bool nodeOrderLess(const protocol::Node& a, const protocol::Node& b) {
  if (a.Sequence != b.Sequence) return a.Sequence < b.Sequence;
  return a.ID < b.ID;
}

nodeList::nodeList(std::initializer_list<protocol::Node> nodes) {
  for (const auto& node : nodes) appendNode(node);
}

void nodeList::appendNode(protocol::Node node) {
  const size_t at = findSame(node);
  if (at != kNone) {
    replaceAt(at, mergeNode(nodes_[at], node));
    return;
  }
  // An equal node gets this far only with sequence 0 and no id, since findSame matches all others;
  // upper_bound then puts it after its equals, in arrival order.
  const auto place = std::upper_bound(nodes_.begin(), nodes_.end(), node, nodeOrderLess);
  insertAt(static_cast<size_t>(place - nodes_.begin()), std::move(node));
}

void nodeList::mergeNodes(std::vector<protocol::Node> loaded) {
  if (!mergesInOnePass(loaded)) {
    for (auto& node : loaded) appendNode(std::move(node));
    return;
  }
  std::vector<protocol::Node> added;
  added.reserve(loaded.size());
  for (auto& node : loaded) {
    const size_t at = findSame(node);
    if (at == kNone) {
      added.push_back(std::move(node));
      continue;
    }
    // The old content must leave the indexes before the merge, which can change the node type or
    // call id. The position stays right because mergesInOnePass has ruled out changed keys.
    unindex(nodes_[at]);
    nodes_[at] = mergeNode(nodes_[at], node);
    stamps_[at] = nextStamp();
    index(nodes_[at]);
  }
  if (added.empty()) return;

  // Each new node would go after the nodes equal to it, stored ones first.
  std::stable_sort(added.begin(), added.end(), nodeOrderLess);
  // Indexed before the nodes are moved from, while their ids and metadata are still in place.
  for (const auto& node : added) index(node);
  // When no new node belongs before the last stored one, all go at the end and no merging of the
  // two lists is needed.
  if (nodes_.empty() || !nodeOrderLess(added.front(), nodes_.back())) {
    // A first load is held at its size and an eighth more, room for the
    // nodes that follow it; later ones grow as pushes do.
    if (nodes_.empty()) {
      nodes_.reserve(added.size() + added.size() / 8 + 16);
      stamps_.reserve(nodes_.capacity());
    }
    for (auto& node : added) {
      nodes_.push_back(std::move(node));
      stamps_.push_back(nextStamp());
    }
    return;
  }
  std::vector<protocol::Node> nodes;
  std::vector<uint64_t> stamps;
  nodes.reserve(nodes_.size() + added.size());
  stamps.reserve(nodes.capacity());
  size_t i = 0;
  size_t j = 0;
  while (i < nodes_.size() || j < added.size()) {
    // The comparison is strict, so on a tie the stored node goes first. Stored nodes carry their
    // stamps along: adding 1 and 2 to stored 3 and 4 gives fresh stamps to the first two only.
    if (j < added.size() && (i == nodes_.size() || nodeOrderLess(added[j], nodes_[i]))) {
      nodes.push_back(std::move(added[j++]));
      stamps.push_back(nextStamp());
    } else {
      nodes.push_back(std::move(nodes_[i]));
      stamps.push_back(stamps_[i++]);
    }
  }
  nodes_ = std::move(nodes);
  stamps_ = std::move(stamps);
}

// The last node has the largest sequence because the list is sorted; the lower bound covers
// negative ones.
int64_t nodeList::maxSequence() const { return nodes_.empty() ? 0 : std::max<int64_t>(nodes_.back().Sequence, 0); }

bool nodeList::containsToolCall(const std::string& callID) const { return toolCalls_.contains(callID); }

// Takes the earlier of the match by sequence and the match by id. With (3, "a") and (5, "b")
// stored, an incoming (5, "a") matches place 1 by sequence and place 0 by id, so the result is 0.
// kNone is the largest size_t, so it loses to any real place in std::min.
size_t nodeList::findSame(const protocol::Node& node) const {
  size_t best = kNone;
  if (node.Sequence != 0) {
    const auto lo = std::partition_point(nodes_.begin(), nodes_.end(),
                                         [&](const protocol::Node& n) { return n.Sequence < node.Sequence; });
    if (lo != nodes_.end() && lo->Sequence == node.Sequence) best = static_cast<size_t>(lo - nodes_.begin());
  }
  if (!node.ID.empty()) {
    // The first node of an id is the one with its smallest sequence.
    sequencesByID_.forEach(idHash(node.ID),
                           [&](int64_t sequence) { best = std::min(best, firstWithKey(sequence, node.ID)); });
  }
  return best;
}

size_t nodeList::firstWithKey(int64_t sequence, const std::string& id) const {
  protocol::Node key;
  key.Sequence = sequence;
  key.ID = id;
  const auto lo = std::lower_bound(nodes_.begin(), nodes_.end(), key, nodeOrderLess);
  if (lo == nodes_.end() || !sameKey(*lo, key)) return kNone;
  return static_cast<size_t>(lo - nodes_.begin());
}

void nodeList::insertAt(size_t at, protocol::Node node) {
  // Has to come before the move on the next line, which may empty the node's fields.
  index(node);
  nodes_.insert(nodes_.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
  stamps_.insert(stamps_.begin() + static_cast<std::ptrdiff_t>(at), nextStamp());
}

void nodeList::eraseAt(size_t at) {
  unindex(nodes_[at]);
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(at));
  stamps_.erase(stamps_.begin() + static_cast<std::ptrdiff_t>(at));
}

void nodeList::replaceAt(size_t at, protocol::Node merged) {
  if (sameKey(nodes_[at], merged)) {
    unindex(nodes_[at]);
    nodes_[at] = std::move(merged);
    stamps_[at] = nextStamp();
    index(nodes_[at]);
    return;
  }
  // A stable sort keeps the node before the equal nodes that were after it
  // and after those that were before it.
  eraseAt(at);
  const auto [lo, hi] = std::equal_range(nodes_.begin(), nodes_.end(), merged, nodeOrderLess);
  // `at` now counts in the list without the old node. If sequence 1 in 1, 2, 4 becomes 3, the
  // remaining 2, 4 give the range 1 to 1, and place 0 is clamped to 1: 2, 3, 4.
  const size_t place = std::clamp(at, static_cast<size_t>(lo - nodes_.begin()), static_cast<size_t>(hi - nodes_.begin()));
  insertAt(place, std::move(merged));
}

void nodeList::index(const protocol::Node& node) {
  if (!node.ID.empty()) sequencesByID_.insert(idHash(node.ID), node.Sequence);
  if (node.NodeType == "tool_call") {
    if (std::string id = timelineCallID(node); !id.empty()) ++toolCalls_[id];
  }
}

// Needs the node just as index saw it: its call id must still have an entry in toolCalls_.
void nodeList::unindex(const protocol::Node& node) {
  if (!node.ID.empty()) sequencesByID_.erase(idHash(node.ID), node.Sequence);
  if (node.NodeType == "tool_call") {
    if (std::string id = timelineCallID(node); !id.empty()) {
      auto it = toolCalls_.find(id);
      // The entry goes with its last node, because containsToolCall looks only at whether the key
      // exists.
      if (--it->second == 0) toolCalls_.erase(it);
    }
  }
}

bool nodeList::mergesInOnePass(const std::vector<protocol::Node>& loaded) const {
  // One pass gives what node-by-node merging gives as long as no merge moves
  // a stored node and no loaded node is the same as an earlier new one.
  std::unordered_set<std::string> newIDs;
  std::unordered_set<int64_t> newSequences;
  for (const auto& node : loaded) {
    // A second loaded node with a new id or sequence would have to merge into the first, which the
    // pass has not stored yet. This is tested before findSame, which sees stored nodes only.
    if ((!node.ID.empty() && newIDs.contains(node.ID)) || (node.Sequence != 0 && newSequences.contains(node.Sequence))) {
      return false;
    }
    const size_t at = findSame(node);
    if (at != kNone) {
      if (!mergeKeepsKey(nodes_[at], node)) return false;
      continue;
    }
    if (!node.ID.empty()) newIDs.insert(node.ID);
    if (node.Sequence != 0) newSequences.insert(node.Sequence);
  }
  return true;
}

}  // namespace ozmira::tui
