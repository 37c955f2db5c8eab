#pragma once

// One chain's known nodes, always in node order: ascending sequence, then
// id compared as bytes; nodes equal in both keep their arrival order. A
// node that arrives again is merged into the stored one, a new node is put
// in its place; nothing is ever removed.
//
// Matching by id and by sequence goes through indexes, and a node is put
// straight into its place, so a node arriving at the end of a chain costs
// the same for ten stored nodes as for ten thousand.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "protocol/records.h"
#include "tui/state/sequence_index.h"

namespace ozmira::tui {

// The stored node updated by the same node arriving again: the incoming
// node, except that its empty texts, zero sequence and key-less content and
// metadata objects keep the stored values (objects are taken whole); seq,
// importance and compression always follow the incoming node.
protocol::Node mergeNode(const protocol::Node& stored, const protocol::Node& incoming);

// Whether a comes before b in node order (sequence, then id).
bool nodeOrderLess(const protocol::Node& a, const protocol::Node& b);

class nodeList {
 public:
  nodeList() = default;
  // The nodes put in one after another, as appendNode does.
  nodeList(std::initializer_list<protocol::Node> nodes);

  // Puts one node in: merged into the first stored node that is the same
  // node (the same non-empty id, or the same non-zero sequence), else
  // inserted in node order after the nodes equal to it.
  void appendNode(protocol::Node node);
  // Puts a loaded list in, node by node in the order received, with the
  // same result as appendNode on each; a page of older nodes costs one
  // pass over the list, not one per node.
  void mergeNodes(std::vector<protocol::Node> loaded);

  const std::vector<protocol::Node>& list() const { return nodes_; }
  // One stamp per node, in list order, fresh whenever the node at that
  // place was put in or merged: a reader that kept the stamps it saw can
  // tell what changed since.
  const std::vector<uint64_t>& stamps() const { return stamps_; }

  bool empty() const { return nodes_.empty(); }
  size_t size() const { return nodes_.size(); }
  auto begin() const { return nodes_.begin(); }
  auto end() const { return nodes_.end(); }
  const protocol::Node& front() const { return nodes_.front(); }
  const protocol::Node& back() const { return nodes_.back(); }
  const protocol::Node& operator[](size_t i) const { return nodes_[i]; }

  // The largest stored sequence, at least 0.
  int64_t maxSequence() const;
  // Whether a "tool_call" node with this call id is stored.
  bool containsToolCall(const std::string& callID) const;

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  // The first stored node that is the same node as `node`, or kNone.
  size_t findSame(const protocol::Node& node) const;
  // The first place holding a node with this sequence and id, or kNone.
  size_t firstWithKey(int64_t sequence, const std::string& id) const;
  void insertAt(size_t at, protocol::Node node);
  void eraseAt(size_t at);
  // The node at `at` replaced by `merged`, moved to where a stable sort
  // would put it.
  void replaceAt(size_t at, protocol::Node merged);
  void index(const protocol::Node& node);
  void unindex(const protocol::Node& node);
  // Whether mergeNodes may merge `loaded` in one pass (see there).
  bool mergesInOnePass(const std::vector<protocol::Node>& loaded) const;

  std::vector<protocol::Node> nodes_;
  std::vector<uint64_t> stamps_;
  // The sequence of each stored node with an id, by the id's hash.
  sequenceIndex sequencesByID_;
  // How many stored "tool_call" nodes carry each call id.
  std::unordered_map<std::string, int64_t> toolCalls_;
};

}  // namespace ozmira::tui
