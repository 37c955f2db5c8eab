/*
 * Turns bytes into glyph lines and back, and builds the edits of a line on that. insertText works
 * on the joined bytes and splits them again, so glyph indexes from before an insertion may no
 * longer hold; indexAtByte finds the position anew from a byte count. Raw input should pass
 * through cleanInput first, since the line functions expect text without breaks.
 */
#include "widgets/editing.h"

#include <algorithm>

#include "base/format.h"
#include "text/escape.h"
#include "text/segment.h"
#include "text/utf8.h"

namespace ozmira::widgets {

GlyphLine toGlyphs(std::string_view text) {
  GlyphLine line;
  text::Segmenter segments(text);
  text::Segment segment;
  while (segments.next(segment)) {
    if (segment.escape) continue;
    line.push_back({std::string(segment.bytes), segment.width});
  }
  return line;
}

std::string joinGlyphs(const GlyphLine& line, std::size_t from, std::size_t to) {
  std::string out;
  to = std::min(to, line.size());
  for (std::size_t i = from; i < to; ++i) out += line[i].bytes;
  return out;
}

int widthOf(const GlyphLine& line, std::size_t from, std::size_t to) {
  int cells = 0;
  to = std::min(to, line.size());
  for (std::size_t i = from; i < to; ++i) cells += line[i].width;
  return cells;
}

bool isSpace(const Glyph& glyph) { return base::trimSpace(glyph.bytes).empty(); }

std::string cleanInput(std::string_view text, bool multiline) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const char c = text[pos];
    if (c == text::kEsc) {
      pos += text::escapeLength(text, pos);
      continue;
    }
    if (c == '\r' || c == '\n') {
      if (multiline) out += '\n';
      // CR LF is one break, so "a\r\nb" gives a single line feed; when not multiline the break
      // vanishes and "ab" is left.
      pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (c == '\t') {
      out += "    ";
      ++pos;
      continue;
    }
    const auto decoded = text::decodeUtf8(text, pos);
    const char32_t cp = decoded.codePoint;
    // The test is on the code point because the controls from 0x80 to 0x9F take two bytes in
    // UTF-8.
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
    if (cp == text::kReplacementCharacter) {
      out += "\xEF\xBF\xBD";  // also for bytes that were not UTF-8
    } else if (!control) {
      out.append(text.substr(pos, static_cast<std::size_t>(decoded.length)));
    }
    pos += static_cast<std::size_t>(decoded.length);
  }
  return out;
}

std::size_t insertText(GlyphLine& line, std::size_t pos, std::string_view text) {
  pos = std::min(pos, line.size());
  const std::string before = joinGlyphs(line, 0, pos);
  const std::string after = joinGlyphs(line, pos);
  line = toGlyphs(before + std::string(text) + after);
  // After the letter e (1 byte), typing a combining accent (2 bytes) still leaves one glyph: 3
  // bytes map to index 1, not 2.
  return indexAtByte(line, before.size() + text.size());
}

std::size_t indexAtByte(const GlyphLine& line, std::size_t bytes) {
  // An offset inside a cluster rounds up to its end: with glyphs of 1 and 3 bytes, offset 2 gives
  // index 2.
  std::size_t seen = 0;
  std::size_t index = 0;
  while (index < line.size() && seen < bytes) seen += line[index++].bytes.size();
  return index;
}

std::size_t wordStartBefore(const GlyphLine& line, std::size_t pos) {
  // In "ab cd " from 6, the blank is skipped to 5 and the letters to 3.
  pos = std::min(pos, line.size());
  while (pos > 0 && isSpace(line[pos - 1])) --pos;
  while (pos > 0 && !isSpace(line[pos - 1])) --pos;
  return pos;
}

std::size_t wordEndAfter(const GlyphLine& line, std::size_t pos) {
  while (pos < line.size() && isSpace(line[pos])) ++pos;
  while (pos < line.size() && !isSpace(line[pos])) ++pos;
  return pos;
}

}  // namespace ozmira::widgets
