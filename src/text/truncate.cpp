#include "text/truncate.h"

#include <algorithm>

#include "text/segment.h"
#include "text/width.h"

namespace ozmira::text {

std::string truncate(std::string_view s, int width, std::string_view tail) {
  if (width < 0) return {};
  if (stringWidth(s) <= width) return std::string(s);
  const int room = width - stringWidth(tail);
  if (room < 0) return {};

  // Escapes after the last cluster kept wait here: they join the text
  // before the next cluster that fits, or follow the tail after the cut.
  std::string kept;
  std::string pendingEscapes;
  Segmenter segments(s);
  Segment segment;
  int used = 0;
  bool cutDone = false;
  while (segments.next(segment)) {
    if (segment.escape) {
      pendingEscapes.append(segment.bytes);
    } else if (!cutDone && used + segment.width <= room) {
      kept.append(pendingEscapes);
      pendingEscapes.clear();
      kept.append(segment.bytes);
      used += segment.width;
    } else {
      cutDone = true;
    }
  }
  kept.append(tail);
  kept.append(pendingEscapes);
  return kept;
}

std::string cut(std::string_view s, int left, int right) {
  left = std::max(left, 0);
  if (right <= left) return {};

  std::string out;
  Segmenter segments(s);
  Segment segment;
  long long cell = 0;  // wide enough that summing widths cannot overflow
  while (segments.next(segment)) {
    if (segment.escape) {
      out.append(segment.bytes);
      continue;
    }
    const long long start = cell, end = cell + segment.width;
    cell = end;
    if (segment.width == 0) {
      if (start >= left && start < right) out.append(segment.bytes);
    } else if (start >= left && end <= right) {
      out.append(segment.bytes);
    } else if (start < right && end > left) {
      out.append(static_cast<std::size_t>(std::min<long long>(end, right) - std::max<long long>(start, left)), ' ');
    }
  }
  return out;
}

}  // namespace ozmira::text
