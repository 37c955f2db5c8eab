/*
 * Stores text lines in shared buffers and hands out views into them. append packs a batch into one
 * buffer as the line count, the end offset of each line and then the bytes, while appendShared
 * takes ranges of existing buffers without copying text. Each segment records the running line
 * total at its end, which lets operator[] find a line by binary search.
 */
#include "tui/timeline/packed_lines.h"

#include <algorithm>
#include <cstring>

namespace ozmira::tui {

std::string_view packedLines::line(const buffer& lines, size_t i) {
  const uint32_t count = lines[0];
  const uint32_t* ends = &lines[1];
  const char* text = reinterpret_cast<const char*>(ends + count);
  const uint32_t from = i == 0 ? 0 : ends[i - 1];
  return std::string_view(text + from, ends[i] - from);
}

const packedLines::segment* packedLines::segmentHolding(size_t i) const {
  if (more_.empty()) return &first_;
  // Finds the first segment whose end lies beyond i. i must be below the total, as nothing here
  // checks it.
  return std::upper_bound(more_.data(), more_.data() + more_.size(), i,
                          [](size_t line, const segment& s) { return line < s.end; });
}

std::string_view packedLines::operator[](size_t i) const {
  const segment* at = segmentHolding(i);
  return line(at->lines, at->first + i - (at->end - at->count));
}

void packedLines::append(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  size_t text = 0;
  for (const auto& l : lines) text += l.size();
  // The text bytes are rounded up to whole words: 5 bytes take 2.
  const size_t words = 1 + lines.size() + (text + sizeof(uint32_t) - 1) / sizeof(uint32_t);
  auto made = std::make_shared_for_overwrite<uint32_t[]>(words);
  made[0] = static_cast<uint32_t>(lines.size());
  char* out = reinterpret_cast<char*>(&made[1 + lines.size()]);
  uint32_t end = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::memcpy(out + end, lines[i].data(), lines[i].size());
    end += static_cast<uint32_t>(lines[i].size());
    made[1 + i] = end;
  }
  push(made, 0, lines.size());
}

void packedLines::appendShared(const packedLines& from, size_t first, size_t count) {
  if (count == 0) return;
  const segment* s = from.segmentHolding(first);
  // Later segments follow in memory. If first_ is the only one, the loop ends before s is read
  // again.
  for (size_t at = first, left = count; left > 0; ++s) {
    const size_t within = at - (s->end - s->count);
    const size_t taken = std::min(left, s->count - within);
    push(s->lines, s->first + within, taken);
    at += taken;
    left -= taken;
  }
}

void packedLines::push(const buffer& lines, size_t first, size_t count) {
  const bool none = size_ == 0;
  size_ += count;
  if (none) {
    first_ = {lines, first, count, size_};
    return;
  }
  // A range that goes on from the last one in the same buffer extends it.
  segment& last = more_.empty() ? first_ : more_.back();
  if (last.lines == lines && last.first + last.count == first) {
    last.count += count;
    last.end = size_;
    return;
  }
  // From here on more_ holds every segment and first_ is no longer read.
  if (more_.empty()) more_.push_back(std::move(first_));
  more_.push_back({lines, first, count, size_});
}

}  // namespace ozmira::tui
