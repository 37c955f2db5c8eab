#include "term/line_copy.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ozmira::term {
namespace {

std::size_t copyLineTwoPasses(char* dst, const char* src, std::size_t n) {
  if (n == 0) return 0;  // an empty source may be a null pointer
  const void* nl = std::memchr(src, '\n', n);
  const std::size_t length = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - src) : n;
  std::memcpy(dst, src, length);
  return length;
}

#if defined(__x86_64__)
// Each block is stored before it is checked, which is why dst must have room
// for all of src. The last block ends at n and overlaps bytes already known
// to hold no newline, so its first newline is the line's end.

#define OZMIRA_AVX2 __attribute__((target("avx2")))

OZMIRA_AVX2 unsigned newlines(const char* src, char* dst) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), v);
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))));
}

OZMIRA_AVX2 std::size_t copyLineAvx2(char* dst, const char* src, std::size_t n) {
  if (n < 32) return copyLineTwoPasses(dst, src, n);
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    if (const unsigned hits = newlines(src + i, dst + i)) return i + static_cast<std::size_t>(__builtin_ctz(hits));
  }
  if (i == n) return n;
  const unsigned hits = newlines(src + n - 32, dst + n - 32);
  return hits ? n - 32 + static_cast<std::size_t>(__builtin_ctz(hits)) : n;
}

#undef OZMIRA_AVX2
#define OZMIRA_AVX512 __attribute__((target("avx512f,avx512bw")))

OZMIRA_AVX512 std::size_t copyLineAvx512(char* dst, const char* src, std::size_t n) {
  const __m512i newline = _mm512_set1_epi8('\n');
  const auto at = [](std::size_t i, std::size_t hits) { return i + static_cast<std::size_t>(__builtin_ctzll(hits)); };
  std::size_t i = 0;
  // Four blocks a step, checked together.
  for (; i + 256 <= n; i += 256) {
    const __m512i a = _mm512_loadu_si512(src + i), b = _mm512_loadu_si512(src + i + 64),
                  c = _mm512_loadu_si512(src + i + 128), d = _mm512_loadu_si512(src + i + 192);
    _mm512_storeu_si512(dst + i, a);
    _mm512_storeu_si512(dst + i + 64, b);
    _mm512_storeu_si512(dst + i + 128, c);
    _mm512_storeu_si512(dst + i + 192, d);
    const __mmask64 ha = _mm512_cmpeq_epi8_mask(a, newline), hb = _mm512_cmpeq_epi8_mask(b, newline),
                    hc = _mm512_cmpeq_epi8_mask(c, newline), hd = _mm512_cmpeq_epi8_mask(d, newline);
    if ((ha | hb | hc | hd) == 0) continue;
    if (ha) return at(i, ha);
    if (hb) return at(i + 64, hb);
    if (hc) return at(i + 128, hc);
    return at(i + 192, hd);
  }
  for (; i + 64 <= n; i += 64) {
    const __m512i a = _mm512_loadu_si512(src + i);
    _mm512_storeu_si512(dst + i, a);
    if (const __mmask64 hits = _mm512_cmpeq_epi8_mask(a, newline)) return at(i, hits);
  }
  if (i == n) return n;
  // A short tail is loaded and stored under a mask: the bytes past n are
  // neither read nor written.
  const __mmask64 tail = (__mmask64{1} << (n - i)) - 1;
  const __m512i a = _mm512_maskz_loadu_epi8(tail, src + i);
  _mm512_mask_storeu_epi8(dst + i, tail, a);
  const __mmask64 hits = _mm512_mask_cmpeq_epi8_mask(tail, a, newline);
  return hits ? at(i, hits) : n;
}

#undef OZMIRA_AVX512
#endif

}  // namespace

std::vector<LineCopy> supportedLineCopies() {
  std::vector<LineCopy> copies;
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512bw")) copies.push_back(copyLineAvx512);
  if (__builtin_cpu_supports("avx2")) copies.push_back(copyLineAvx2);
#endif
  copies.push_back(copyLineTwoPasses);
  return copies;
}

const LineCopy copyLine = supportedLineCopies().front();

}  // namespace ozmira::term
