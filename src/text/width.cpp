/*
 * Measures text in terminal cells: stringWidth adds up the widths of segments and ASCII runs,
 * blockWidth keeps the largest stringWidth of the lines, and runeWidth judges a lone code point.
 */
#include "text/width.h"

#include <utf8proc.h>

#include <algorithm>

#include "text/segment.h"

namespace ozmira::text {

int runeWidth(char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) return 0;
  if (cp < 0x7F) return 1;
  // Must come before the cast below, which would turn 0xFFFFFFFF into -1.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return std::clamp(utf8proc_charwidth(static_cast<utf8proc_int32_t>(cp)), 0, 2);
}

int stringWidth(std::string_view s) {
  Segmenter segments(s);
  Segment segment;
  int width = segments.skipAscii();
  while (segments.next(segment)) width += segment.width + segments.skipAscii();
  return width;
}

int blockWidth(std::string_view s) {
  int widest = 0;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = s.find('\n', start);
    // On the last line end is npos, and substr cuts the oversized count to what is left.
    widest = std::max(widest, stringWidth(s.substr(start, end - start)));
    if (end == std::string_view::npos) return widest;
    start = end + 1;
  }
}

}  // namespace ozmira::text
