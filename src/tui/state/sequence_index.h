#pragma once

// The sequences of a chain's stored nodes by a hash of their ids, as the
// node list looks nodes up by id: pairs of hash and sequence in one array,
// probed linearly, so a node costs no allocation of its own. A hash may stand for several ids and an id for several sequences;
// the caller tells which sequence is the id's by the node there.

#include <cstdint>
#include <vector>

namespace ozmira::tui {

class sequenceIndex {
 public:
  void insert(uint64_t hash, int64_t sequence);
  // Removes one pair with this hash and sequence; none is there, nothing.
  void erase(uint64_t hash, int64_t sequence);

  // Calls f(sequence) for every pair with this hash.
  template <typename F>
  void forEach(uint64_t hash, F&& f) const {
    if (slots_.empty()) return;
    for (size_t at = hash & mask(); states_[at] != kEmpty; at = (at + 1) & mask()) {
      if (states_[at] == kLive && slots_[at].hash == hash) f(slots_[at].sequence);
    }
  }

  size_t size() const { return live_; }

 private:
  enum : uint8_t { kEmpty, kLive, kRemoved };
  struct slot {
    uint64_t hash = 0;
    int64_t sequence = 0;
  };
  size_t mask() const { return slots_.size() - 1; }
  // Grows, or sweeps out removed slots, once used slots pass 7/8.
  void makeRoom();

  std::vector<slot> slots_;  // a power of two, or none
  std::vector<uint8_t> states_;  // of each slot
  size_t live_ = 0;
  size_t used_ = 0;  // live and removed
};

}  // namespace ozmira::tui
