#include "tui/state/sequence_index.h"

namespace ozmira::tui {

void sequenceIndex::insert(uint64_t hash, int64_t sequence) {
  makeRoom();
  size_t at = hash & mask();
  while (states_[at] == kLive) at = (at + 1) & mask();
  if (states_[at] == kEmpty) ++used_;
  slots_[at] = {hash, sequence};
  states_[at] = kLive;
  ++live_;
}

void sequenceIndex::erase(uint64_t hash, int64_t sequence) {
  if (slots_.empty()) return;
  for (size_t at = hash & mask(); states_[at] != kEmpty; at = (at + 1) & mask()) {
    if (states_[at] == kLive && slots_[at].hash == hash && slots_[at].sequence == sequence) {
      states_[at] = kRemoved;
      --live_;
      return;
    }
  }
}

void sequenceIndex::makeRoom() {
  if (!slots_.empty() && (used_ + 1) * 8 <= slots_.size() * 7) return;
  // At most half full after, so it fills a good way before the next.
  size_t size = 16;
  while ((live_ + 1) * 2 > size) size *= 2;
  if (size < slots_.size()) size = slots_.size();
  const std::vector<slot> oldSlots = std::move(slots_);
  const std::vector<uint8_t> oldStates = std::move(states_);
  slots_.assign(size, slot{});
  states_.assign(size, kEmpty);
  used_ = live_;
  for (size_t i = 0; i < oldSlots.size(); ++i) {
    if (oldStates[i] != kLive) continue;
    size_t at = oldSlots[i].hash & mask();
    while (states_[at] != kEmpty) at = (at + 1) & mask();
    slots_[at] = oldSlots[i];
    states_[at] = kLive;
  }
}

}  // namespace ozmira::tui
