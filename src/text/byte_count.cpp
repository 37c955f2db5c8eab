/*
 * Skips whole 64-byte blocks by counting their matches, then walks single bytes once the n-th
 * match is in the block at hand or less than a block is left.
 */
#include "text/byte_count.h"

#include <cstdint>
#include <cstring>

namespace ozmira::text {

std::size_t nthByteOf(std::string_view text, std::size_t from, std::size_t limit, char a, char b, std::size_t& n) {
  const char* p = text.data();
  std::size_t i = from;
  if (n == 0) return std::string_view::npos;
  for (; i + 64 <= limit; i += 64) {
    byteLanes v[4];
    std::memcpy(v, p + i, sizeof v);
    // Each lane is -1 where it holds a byte counted: minus their sum counts them.
    byteLanes found{};
    for (const byteLanes& l : v) found += (l == a) | (l == b);
    const byteLanes counts = -found;
    uint64_t halves[2];
    std::memcpy(halves, &counts, sizeof halves);
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    // The multiplication sums eight lanes into the top byte; a lane counts at most 4, so 32 is the
    // most and nothing overflows.
    const std::size_t count = ((halves[0] * kOnes) >> 56) + ((halves[1] * kOnes) >> 56);
    // Leaves n and i at the block's start for the byte loop.
    if (count >= n) break;
    n -= count;
  }
  for (; i < limit; ++i) {
    if ((p[i] == a || p[i] == b) && --n == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace ozmira::text
