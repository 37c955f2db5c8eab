#pragma once

// Counting bytes through texts of megabytes, 64 bytes at a time: a search
// call per byte found costs more than the bytes between on short lines.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ozmira::text {

// Where the n-th byte equal to `a` or `b` lies in text[from, limit), n
// counted down by those found before it; npos when there are fewer (n then
// holds how many more were wanted).
std::size_t nthByteOf(std::string_view text, std::size_t from, std::size_t limit, char a, char b, std::size_t& n);

// Sixteen bytes compared at once; a lane that holds a match is -1.
using byteLanes = signed char __attribute__((vector_size(16)));

// One bit for each lane that is -1, lane 0 the lowest.
inline uint64_t laneBits(byteLanes set) {
#if defined(__SSE2__)
  return static_cast<uint64_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(set)));
#else
  // Each byte of a half holds its own bit, so their sum, which the
  // multiplication leaves in the top byte, is all of them.
  const byteLanes weights = {1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128};
  const byteLanes bits = set & weights;
  uint64_t halves[2];
  std::memcpy(halves, &bits, sizeof halves);
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  return ((halves[0] * kOnes) >> 56) | (((halves[1] * kOnes) >> 56) << 8);
#endif
}

}  // namespace ozmira::text
