#include "tui/timeline/markdown_table_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ozmira::tui {
namespace {

using lanes = signed char __attribute__((vector_size(16)));

// One bit for each lane that is -1, lane 0 the lowest.
uint64_t laneBits(lanes set) {
#if defined(__SSE2__)
  return static_cast<uint64_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(set)));
#else
  // Each byte of a half holds its own bit, so their sum, which the
  // multiplication leaves in the top byte, is all of them.
  const lanes weights = {1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128};
  const lanes bits = set & weights;
  uint64_t halves[2];
  std::memcpy(halves, &bits, sizeof halves);
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  return ((halves[0] * kOnes) >> 56) | (((halves[1] * kOnes) >> 56) << 8);
#endif
}

// Of 64 bytes: the line breaks, the "|"s, the bytes that are neither "|"
// nor a blank, and those no plain line holds: controls (a line break
// among them), bytes past ASCII (negative here) and the bytes that may
// start an inline span or escape a "|".
struct blockBits {
  uint64_t breaks = 0;
  uint64_t bars = 0;
  uint64_t filled = 0;
  uint64_t unplain = 0;
};

blockBits bitsOf(const char* p) {
  blockBits out;
  for (int k = 0; k < 4; ++k) {
    lanes v;
    std::memcpy(&v, p + 16 * k, sizeof v);
    const lanes bar = v == '|';
    const lanes unplain = (v < 0x20) | (v == 0x7f) | (v == '`') | (v == ']') | (v == ':') | (v == '*') |
                          (v == '_') | (v == '~') | (v == '\\');
    out.breaks |= laneBits(v == '\n') << (16 * k);
    out.bars |= laneBits(bar) << (16 * k);
    out.filled |= laneBits(~(bar | (v == ' '))) << (16 * k);
    out.unplain |= laneBits(unplain) << (16 * k);
  }
  return out;
}

}  // namespace

std::optional<plainTableLine> readPlainTableLine(std::string_view text, std::size_t start, std::vector<int>& widest) {
  // The widths of the stretches between "|"s, kept apart until the whole
  // line is known to be plain; a stretch of blanks only is 0 wide.
  thread_local std::vector<int> stretches;
  stretches.clear();
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t first = kNone, last = 0;  // the filled bytes of the stretch being read
  std::size_t end = text.size();
  for (std::size_t base = start; base < text.size(); base += 64) {
    // The last bytes are read padded with blanks, which fill nothing.
    char padded[64];
    const char* p = text.data() + base;
    if (text.size() - base < 64) {
      std::memset(padded, ' ', sizeof padded);
      std::memcpy(padded, p, text.size() - base);
      p = padded;
    }
    const blockBits bits = bitsOf(p);
    uint64_t inLine = ~uint64_t{0};
    if (bits.breaks != 0) {
      const int at = __builtin_ctzll(bits.breaks);
      inLine = (uint64_t{1} << at) - 1;
      end = base + static_cast<std::size_t>(at);
    }
    if ((bits.unplain & inLine) != 0) return std::nullopt;
    uint64_t bars = bits.bars & inLine;
    uint64_t filled = bits.filled & inLine;
    while (true) {
      const uint64_t bar = bars & -bars;
      const uint64_t before = bar - 1;  // every bit when no bar is left
      if (const uint64_t inStretch = filled & before) {
        if (first == kNone) first = base + static_cast<std::size_t>(__builtin_ctzll(inStretch));
        last = base + 63 - static_cast<std::size_t>(__builtin_clzll(inStretch));
      }
      if (bar == 0) break;
      stretches.push_back(first == kNone ? 0 : static_cast<int>(last - first + 1));
      first = kNone;
      filled &= ~(before | bar);
      bars &= bars - 1;
    }
    if (end != text.size()) break;
  }
  stretches.push_back(first == kNone ? 0 : static_cast<int>(last - first + 1));

  // A row starts with a "|" and holds another; its cells are the stretches
  // within the first "|" and the last one when only blanks follow it.
  const bool row = stretches.size() >= 3 && stretches.front() == 0;
  if (row) {
    const std::size_t cells = stretches.size() - (stretches.back() == 0 ? 2 : 1);
    if (widest.size() < cells) widest.resize(cells, 1);
    for (std::size_t j = 0; j < cells; ++j) widest[j] = std::max(widest[j], stretches[j + 1]);
  }
  return plainTableLine{end, row};
}

bool measurePlainTableRow(std::vector<int>& widest, std::string_view row) {
  const auto line = readPlainTableLine(row, 0, widest);
  return line && line->row;
}

}  // namespace ozmira::tui
