#include "tui/timeline/markdown_table_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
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

// Controls (a line break among them), bytes past ASCII (negative here) and
// the bytes that may start an inline span or escape a "|" are unplain.
plainTableBlock portableBlockOf(const char* p) {
  plainTableBlock out;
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

#if defined(__x86_64__)
// portableBlockOf in one pass over all 64 bytes, where the processor
// compares 64 lanes at once.
#define OZMIRA_WIDE_LANES __attribute__((target("avx512f,avx512bw")))

OZMIRA_WIDE_LANES uint64_t lanesEqual(__m512i v, char c) {
  return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(c));
}

OZMIRA_WIDE_LANES plainTableBlock wideBlockOf(const char* p) {
  const __m512i v = _mm512_loadu_si512(p);
  plainTableBlock out;
  out.breaks = lanesEqual(v, '\n');
  out.bars = lanesEqual(v, '|');
  out.filled = ~(out.bars | lanesEqual(v, ' '));
  out.unplain = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(0x20)) | lanesEqual(v, 0x7f) | lanesEqual(v, '`') |
                lanesEqual(v, ']') | lanesEqual(v, ':') | lanesEqual(v, '*') | lanesEqual(v, '_') |
                lanesEqual(v, '~') | lanesEqual(v, '\\');
  return out;
}
#undef OZMIRA_WIDE_LANES
#endif

using blockReader = plainTableBlock (*)(const char*);

blockReader chosenBlockReader() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512bw")) return wideBlockOf;
#endif
  return portableBlockOf;
}

}  // namespace

const plainTableBlock& plainTableReader::blockAt(std::size_t base) {
  if (base == cachedBase_) return cached_;
  // The last bytes are read padded with blanks, which fill nothing.
  char padded[64];
  const char* p = text_.data() + base;
  if (text_.size() - base < 64) {
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, p, text_.size() - base);
    p = padded;
  }
  static const auto blockOf = chosenBlockReader();
  cached_ = blockOf(p);
  cachedBase_ = base;
  return cached_;
}

namespace {

// How far apart a stretch's first and last filled bytes are, inclusive; 0
// for a stretch of blanks.
int stretchWidth(uint64_t filled) {
  return filled == 0 ? 0 : 64 - __builtin_clzll(filled) - __builtin_ctzll(filled);
}

}  // namespace

// A line within one block, as most rows are, is measured straight from its
// bits: it is known to be plain before any cell is.
std::optional<plainTableLine> plainTableReader::readWithin(const plainTableBlock& bits, uint64_t inLine,
                                                           std::size_t end, std::vector<int>& widest) {
  if ((bits.unplain & inLine) != 0) return std::nullopt;
  uint64_t bars = bits.bars & inLine;
  uint64_t filled = bits.filled & inLine;
  const uint64_t lead = bars & -bars;
  if ((bars & (bars - 1)) == 0 || (filled & (lead - 1)) != 0) return plainTableLine{end, false};
  bars &= bars - 1;
  filled &= ~(lead - 1) & ~lead;
  std::size_t j = 0;
  auto cell = [&](int width) {
    if (j == widest.size()) widest.push_back(1);
    widest[j] = std::max(widest[j], width);
    ++j;
  };
  for (; bars != 0; bars &= bars - 1) {
    const uint64_t bar = bars & -bars;
    cell(stretchWidth(filled & (bar - 1)));
    filled &= ~(bar - 1) & ~bar;
  }
  // The stretch after the last "|" is a cell when it holds more than blanks.
  if (filled != 0) cell(stretchWidth(filled));
  return plainTableLine{end, true};
}

std::optional<plainTableLine> plainTableReader::read(std::size_t start, std::vector<int>& widest) {
  // The 64 bytes read last most often hold the next row as well; else
  // those from the line's start may hold all of it.
  const bool inCached = cachedBase_ <= start && start - cachedBase_ < 64;
  for (std::size_t base : {inCached ? cachedBase_ : start, start}) {
    if (base >= text_.size()) break;
    const plainTableBlock& bits = blockAt(base);
    const uint64_t inLine = ~uint64_t{0} << (start - base);
    if (const uint64_t breaks = bits.breaks & inLine) {
      const int at = __builtin_ctzll(breaks);
      return readWithin(bits, inLine & ((uint64_t{1} << at) - 1), base + static_cast<std::size_t>(at), widest);
    }
  }
  // The widths of the stretches between "|"s, kept apart until the whole
  // line is known to be plain; a stretch of blanks only is 0 wide.
  stretches_.clear();
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t first = kNone, last = 0;  // the filled bytes of the stretch being read
  std::size_t end = text_.size();
  for (std::size_t base = start; base < text_.size(); base += 64) {
    const plainTableBlock& bits = blockAt(base);
    uint64_t inLine = ~uint64_t{0};
    if (const uint64_t breaks = bits.breaks & inLine) {
      const int at = __builtin_ctzll(breaks);
      inLine &= (uint64_t{1} << at) - 1;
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
      stretches_.push_back(first == kNone ? 0 : static_cast<int>(last - first + 1));
      first = kNone;
      filled &= ~(before | bar);
      bars &= bars - 1;
    }
    if (end != text_.size()) break;
  }
  stretches_.push_back(first == kNone ? 0 : static_cast<int>(last - first + 1));

  // A row starts with a "|" and holds another; its cells are the stretches
  // within the first "|" and the last one when only blanks follow it.
  const bool row = stretches_.size() >= 3 && stretches_.front() == 0;
  if (row) {
    const std::size_t cells = stretches_.size() - (stretches_.back() == 0 ? 2 : 1);
    if (widest.size() < cells) widest.resize(cells, 1);
    for (std::size_t j = 0; j < cells; ++j) widest[j] = std::max(widest[j], stretches_[j + 1]);
  }
  return plainTableLine{end, row};
}

bool measurePlainTableRow(std::vector<int>& widest, std::string_view row) {
  const auto line = plainTableReader(row).read(0, widest);
  return line && line->row;
}

}  // namespace ozmira::tui
