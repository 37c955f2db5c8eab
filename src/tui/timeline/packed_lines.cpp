#include "tui/timeline/packed_lines.h"

#include <algorithm>

namespace ozmira::tui {

std::string_view packedLines::operator[](size_t i) const {
  if (segments_.size() == 1) return segments_[0].lines->line(segments_[0].first + i);
  const auto at = std::upper_bound(segments_.begin(), segments_.end(), i,
                                   [](size_t line, const segment& s) { return line < s.end; });
  return at->lines->line(at->first + i - (at->end - at->count));
}

void packedLines::append(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  auto made = std::make_shared<buffer>();
  size_t total = 0;
  for (const auto& line : lines) total += line.size();
  made->text.reserve(total);
  made->ends.reserve(lines.size());
  for (const auto& line : lines) {
    made->text += line;
    made->ends.push_back(static_cast<uint32_t>(made->text.size()));
  }
  push(made, 0, lines.size());
}

void packedLines::appendShared(const packedLines& from, size_t first, size_t count) {
  if (count == 0) return;
  auto s = std::upper_bound(from.segments_.begin(), from.segments_.end(), first,
                            [](size_t line, const segment& seg) { return line < seg.end; });
  for (size_t at = first, left = count; left > 0; ++s) {
    const size_t within = at - (s->end - s->count);
    const size_t taken = std::min(left, s->count - within);
    push(s->lines, s->first + within, taken);
    at += taken;
    left -= taken;
  }
}

void packedLines::push(const std::shared_ptr<const buffer>& lines, size_t first, size_t count) {
  size_ += count;
  // A range that goes on from the last one in the same buffer extends it.
  if (!segments_.empty() && segments_.back().lines == lines &&
      segments_.back().first + segments_.back().count == first) {
    segments_.back().count += count;
    segments_.back().end = size_;
    return;
  }
  segments_.push_back({lines, first, count, size_});
}

}  // namespace ozmira::tui
