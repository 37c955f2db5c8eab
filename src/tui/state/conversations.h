#pragma once

// The runtime's sessions and chains as the views read them, through the
// index the state keeps of them (conversation_index.h): no lookup scans the
// lists, however many sessions the runtime holds.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/records.h"
#include "tui/state/conversation_index.h"
#include "tui/state/model.h"

namespace ozmira::tui {

// Chains of m.chains picked by position, in order. Valid while m.chains is
// not changed.
class chainList {
 public:
  chainList(const std::vector<protocol::Chain>& chains, std::shared_ptr<const chainPicks> picks);

  size_t size() const { return picks_->positions.size(); }
  bool empty() const { return picks_->positions.empty(); }
  const protocol::Chain& operator[](size_t i) const { return (*chains_)[picks_->positions[i]]; }
  // The first picked chain with this id; null when none.
  const protocol::Chain* find(std::string_view id) const;

  class iterator {
   public:
    iterator(const chainList* list, size_t i) : list_(list), i_(i) {}
    const protocol::Chain& operator*() const { return (*list_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& other) const { return i_ == other.i_; }

   private:
    const chainList* list_;
    size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, size()}; }

 private:
  const std::vector<protocol::Chain>* chains_;
  std::shared_ptr<const chainPicks> picks_;
};

// The first chain with this id; null when none.
const protocol::Chain* chainWithID(const Model& m, std::string_view id);

// The first session whose root chain this is; null when none.
const protocol::Session* rootSessionOf(const Model& m, const protocol::Chain& chain);

// chainLabel (labels.h) with the chain's root session looked up.
std::string chainLabel(const Model& m, const protocol::Chain& chain);

// The attached session's chains as a depth-first tree (orderedChains);
// empty without one.
chainList currentSessionChains(const Model& m);

// One root chain per known session, in stored order: chains with a session
// id, not main, whose session is in m.sessions with this chain as its root.
chainList resumeRootChoices(const Model& m);

}  // namespace ozmira::tui
