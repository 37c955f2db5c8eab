#include "tui/state/sequence_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace ozmira::tui {
namespace {

std::vector<int64_t> sequencesOf(const sequenceIndex& index, uint64_t hash) {
  std::vector<int64_t> out;
  index.forEach(hash, [&](int64_t sequence) { out.push_back(sequence); });
  std::sort(out.begin(), out.end());
  return out;
}

// Random inserts and removals against a plain multimap, over few hashes
// (so they collide and probe runs are long) and over many (so the array
// grows and sweeps out what was removed).
TEST(SequenceIndex, HoldsWhatAMultimapHolds) {
  for (const uint64_t hashes : {uint64_t{5}, uint64_t{1} << 40}) {
    std::mt19937_64 random(hashes);
    sequenceIndex index;
    std::multimap<uint64_t, int64_t> want;
    for (int step = 0; step < 40000; ++step) {
      const uint64_t hash = random() % hashes;
      if (random() % 3 != 0 || want.empty()) {
        const auto sequence = static_cast<int64_t>(random() % 50);
        index.insert(hash, sequence);
        want.emplace(hash, sequence);
      } else {
        auto it = want.begin();
        std::advance(it, static_cast<long>(random() % want.size()));
        index.erase(it->first, it->second);
        want.erase(it);
      }
      if (step % 997 == 0 || hashes == 5) {
        ASSERT_EQ(index.size(), want.size());
        const uint64_t probe = step % 2 == 0 ? hash : random() % hashes;
        std::vector<int64_t> expected;
        for (auto [from, to] = want.equal_range(probe); from != to; ++from) expected.push_back(from->second);
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(sequencesOf(index, probe), expected) << "hash " << probe << " at step " << step;
      }
    }
  }
}

TEST(SequenceIndex, RemovingWhatIsNotThereChangesNothing) {
  sequenceIndex index;
  index.erase(3, 1);
  index.insert(3, 1);
  index.erase(3, 2);
  index.erase(4, 1);
  EXPECT_EQ(sequencesOf(index, 3), std::vector<int64_t>{1});
  EXPECT_EQ(index.size(), 1u);
}

}  // namespace
}  // namespace ozmira::tui
