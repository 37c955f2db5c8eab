#include "tui/timeline/markdown_table_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/byte_count.h"

namespace ozmira::tui {

// Controls (a line break among them), bytes past ASCII (negative here) and
// the bytes that may start an inline span or escape a "|" are unplain.
plainTableBlock portableTableBlock(const char* p) {
  plainTableBlock out;
  for (int k = 0; k < 4; ++k) {
    text::byteLanes v;
    std::memcpy(&v, p + 16 * k, sizeof v);
    const text::byteLanes bar = v == '|';
    const text::byteLanes unplain = (v < 0x20) | (v == 0x7f) | (v == '`') | (v == ']') | (v == ':') |
                                    (v == '*') | (v == '_') | (v == '~') | (v == '\\');
    out.breaks |= text::laneBits(v == '\n') << (16 * k);
    out.bars |= text::laneBits(bar) << (16 * k);
    out.filled |= text::laneBits(~(bar | (v == ' '))) << (16 * k);
    out.unplain |= text::laneBits(unplain) << (16 * k);
  }
  return out;
}

namespace {

#if defined(__x86_64__)
// portableTableBlock in one pass over all 64 bytes, where the processor
// compares 64 bytes at once.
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
  // Chosen while statics are made, perhaps before the processor is asked.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512bw")) return wideBlockOf;
#endif
  return portableTableBlock;
}

const blockReader blockOf = chosenBlockReader();

}  // namespace

plainTableBlock tableBlock(const char* p) { return blockOf(p); }

plainTableBlock plainTableReader::blockAt(std::size_t base) const {
  if (text_.size() - base >= 64) return blockOf(text_.data() + base);
  // The last bytes are read padded with blanks, which fill nothing.
  char padded[64];
  std::memset(padded, ' ', sizeof padded);
  std::memcpy(padded, text_.data() + base, text_.size() - base);
  return blockOf(padded);
}

namespace {

// The row of a line whose "|"s and filled bytes are `bars` and `filled` of
// one block, measured as measureStretches measures it.
bool measureRowBits(uint64_t bars, uint64_t filled, std::vector<int>& widest) {
  const uint64_t lead = bars & -bars;
  if ((bars & (bars - 1)) == 0 || (filled & (lead - 1)) != 0) return false;
  bars &= bars - 1;
  filled &= ~(lead - 1) & ~lead;
  std::size_t j = 0;
  auto cell = [&](uint64_t stretch) {
    const int width = stretch == 0 ? 0 : 64 - __builtin_clzll(stretch) - __builtin_ctzll(stretch);
    if (j == widest.size()) widest.push_back(1);
    widest[j] = std::max(widest[j], width);
    ++j;
  };
  for (; bars != 0; bars &= bars - 1) {
    const uint64_t bar = bars & -bars;
    cell(filled & (bar - 1));
    filled &= ~(bar - 1) & ~bar;
  }
  // The stretch after the last "|" is a cell when it holds more than blanks.
  if (filled != 0) cell(filled);
  return true;
}

}  // namespace

// A row starts with a "|" and holds another; its cells are the stretches
// within the first "|" and the last one when only blanks follow it.
bool plainTableReader::measureStretches(std::vector<int>& widest) const {
  if (stretches_.size() < 3 || stretches_.front() != 0) return false;
  const std::size_t cells = stretches_.size() - (stretches_.back() == 0 ? 2 : 1);
  if (widest.size() < cells) widest.resize(cells, 1);
  for (std::size_t j = 0; j < cells; ++j) widest[j] = std::max(widest[j], stretches_[j + 1]);
  return true;
}

void plainTableReader::readRows(std::size_t start, std::vector<int>& widest, std::vector<std::size_t>& ends,
                                std::size_t most) {
  constexpr std::size_t kNone = std::string_view::npos;
  const std::size_t wanted = ends.size() + most;
  stretches_.clear();
  std::size_t first = kNone, last = 0;  // the filled bytes of the stretch being read
  auto stretchEnds = [&] {
    stretches_.push_back(first == kNone ? 0 : static_cast<int>(last - first + 1));
    first = kNone;
  };
  auto fill = [&](std::size_t base, uint64_t filled) {
    if (filled == 0) return;
    if (first == kNone) first = base + static_cast<std::size_t>(__builtin_ctzll(filled));
    last = base + 63 - static_cast<std::size_t>(__builtin_clzll(filled));
  };
  std::size_t lineStart = start;
  // The line ends at `end`: false when it was no row, which ends the read.
  auto lineEnds = [&](std::size_t end) {
    stretchEnds();
    if (!measureStretches(widest)) return false;
    ends.push_back(end);
    stretches_.clear();
    lineStart = end + 1;
    return ends.size() < wanted;
  };
  // Blocks are read from where `start` lies in its own, each once, with
  // the next one at hand for a row that runs on into it.
  std::size_t base = start - start % 64;
  plainTableBlock next = blockAt(base);
  for (; base < text_.size(); base += 64) {
    const plainTableBlock bits = next;
    next = base + 64 < text_.size() ? blockAt(base + 64) : plainTableBlock{};
    const uint64_t valid = lineStart > base ? ~uint64_t{0} << (lineStart - base) : ~uint64_t{0};
    uint64_t events = (bits.bars | bits.breaks) & valid;
    uint64_t filled = bits.filled & valid;
    uint64_t unplain = bits.unplain & ~bits.breaks & valid;
    const uint64_t breaks = bits.breaks;
    bool runsOn = false;  // a row read from both blocks ended in the next
    while (events != 0) {
      // A line with nothing of it read yet, as most rows are, is measured
      // straight from its bits when it is shorter than a block.
      if (stretches_.empty() && first == kNone) {
        plainTableBlock line = bits;
        uint64_t within = events & breaks;
        if (within == 0 && lineStart > base) {
          // The 64 bytes from the line's start, from both blocks.
          const unsigned shift = static_cast<unsigned>(lineStart - base);
          auto from = [&](uint64_t here, uint64_t after) { return (here >> shift) | (after << (64 - shift)); };
          line = {from(bits.breaks, next.breaks), from(bits.bars, next.bars), from(bits.filled, next.filled),
                  from(bits.unplain, next.unplain)};
          within = line.breaks;
          runsOn = within != 0;
        }
        if (within != 0) {
          const uint64_t lineBreak = within & -within;
          const uint64_t bytes = lineBreak - 1;
          const uint64_t lineBars = (runsOn ? line.bars : events & ~breaks) & bytes;
          const uint64_t lineFilled = (runsOn ? line.filled : filled) & bytes;
          const uint64_t lineUnplain = (runsOn ? line.unplain : unplain) & bytes;
          if (lineUnplain != 0 || !measureRowBits(lineBars, lineFilled, widest)) return;
          const std::size_t end = (runsOn ? lineStart : base) + static_cast<std::size_t>(__builtin_ctzll(lineBreak));
          ends.push_back(end);
          lineStart = end + 1;
          if (ends.size() >= wanted || runsOn) break;
          events &= ~bytes & ~lineBreak;
          filled &= ~bytes & ~lineBreak;
          unplain &= ~bytes;
          continue;
        }
      }
      const uint64_t event = events & -events;
      events &= events - 1;
      const uint64_t before = event - 1;
      if ((unplain & before) != 0) return;
      fill(base, filled & before);
      filled &= ~before & ~event;
      unplain &= ~before;
      if ((event & breaks) == 0) {
        stretchEnds();
      } else if (!lineEnds(base + static_cast<std::size_t>(__builtin_ctzll(event)))) {
        return;
      }
    }
    if (ends.size() >= wanted) return;
    if (runsOn) continue;
    if (unplain != 0) return;
    fill(base, filled);
  }
  // The last line runs to the end of the text.
  if (lineStart < text_.size()) lineEnds(text_.size());
}

bool measurePlainTableRow(std::vector<int>& widest, std::string_view row) {
  std::vector<std::size_t> ends;
  plainTableReader(row).readRows(0, widest, ends, 1);
  return !ends.empty();
}

}  // namespace ozmira::tui
